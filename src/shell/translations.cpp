#include "shell/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

// The library is static: its embedded translations are registered by hand,
// at load time, before any text is asked for.
static int register_translation_resources() {
    Q_INIT_RESOURCE(translations);
    return 0;
}
[[maybe_unused]] static const int translation_resources_registered = register_translation_resources();

namespace lumistrip {

namespace {

// A language tag as Qt gives it ("de-DE", "zh-Hans-CN") against one of ours:
// the language must agree, and the region or script too where ours names one.
bool speaks(const QString& tag, const QString& code) {
    const QStringList ours = code.split(QLatin1Char('_'));
    const QStringList theirs = tag.split(QLatin1Char('-'));
    if (theirs.value(0).compare(ours.value(0), Qt::CaseInsensitive) != 0) return false;
    if (ours.size() == 1) return true;
    if (code == QLatin1String("zh_CN"))  // Simplified Chinese, whichever way the tag says it
        return theirs.contains(QLatin1String("CN"), Qt::CaseInsensitive) ||
               theirs.contains(QLatin1String("Hans"), Qt::CaseInsensitive) ||
               theirs.contains(QLatin1String("SG"), Qt::CaseInsensitive);
    return theirs.contains(ours.value(1), Qt::CaseInsensitive);
}

}  // namespace

QString language_for(const QStringList& ui_languages) {
    // The user's languages in their order of preference: the first that is
    // English or one of ours wins, so someone who put English first is not
    // shown a language listed after it.
    for (const QString& tag : ui_languages) {
        if (tag.section(QLatin1Char('-'), 0, 0).compare(QLatin1String("en"), Qt::CaseInsensitive) == 0) return {};
        for (const Language& language : LANGUAGES)
            if (speaks(tag, QLatin1String(language.code))) return QLatin1String(language.code);
    }
    return {};
}

QString shown_language(const QString& stored) {
    for (const Language& language : LANGUAGES)
        if (stored == QLatin1String(language.code)) return stored;
    return language_for(QLocale::system().uiLanguages());
}

Translations::Translations() = default;

Translations::~Translations() {
    if (!QCoreApplication::instance()) return;
    if (own_) QCoreApplication::removeTranslator(own_.get());
    if (qt_) QCoreApplication::removeTranslator(qt_.get());
}

void Translations::apply(const QString& stored) {
    if (own_) QCoreApplication::removeTranslator(own_.get());
    if (qt_) QCoreApplication::removeTranslator(qt_.get());
    own_.reset();
    qt_.reset();
    const QString code = shown_language(stored);
    if (code.isEmpty()) return;

    own_ = std::make_unique<QTranslator>();
    if (own_->load(QStringLiteral(":/translations/lumistrip_%1.qm").arg(code)))
        QCoreApplication::installTranslator(own_.get());
    // Qt's own texts (the file and colour dialogs, the message boxes'
    // buttons): shipped beside the program on Windows, the system's on Linux.
    qt_ = std::make_unique<QTranslator>();
    const QStringList folders{QCoreApplication::applicationDirPath() + QStringLiteral("/translations"),
                              QLibraryInfo::location(QLibraryInfo::TranslationsPath)};
    for (const QString& folder : folders)
        if (qt_->load(QLocale(code), QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
            QCoreApplication::installTranslator(qt_.get());
            break;
        }
}

}  // namespace lumistrip

#pragma once

// The program in the user's language: its own texts (translations/*.ts,
// compiled into the library) and Qt's for its dialogs, for the language the
// user picked or, with none picked, the system's.

#include <QString>
#include <QStringList>

#include <array>
#include <memory>

class QTranslator;

namespace lumistrip {

struct Language {
    const char* code;  // the stored value and the translation file's suffix
    const char* own_name;  // as its speakers write it, offered untranslated
};

// The languages the program speaks besides English, in the order offered.
inline constexpr std::array<Language, 7> LANGUAGES{{
    {"de", "Deutsch"},
    {"fr", "Français"},
    {"es", "Español"},
    {"pt_BR", "Português (Brasil)"},
    {"ru", "Русский"},
    {"ja", "日本語"},
    {"zh_CN", "简体中文"},
}};

// The language of LANGUAGES to show to someone who reads `ui_languages`
// (BCP 47 tags in order of preference, as QLocale::uiLanguages gives them),
// or "" for English: the first of them that is English or one of ours.
QString language_for(const QStringList& ui_languages);
// The language shown for the stored choice: that language when it is one of
// LANGUAGES, otherwise ("" or an unknown code) the system's.
QString shown_language(const QString& stored);

// The program's and Qt's translators, installed into the running
// application. Replacing them sends every widget a LanguageChange event; the
// texts already set are not changed by that, so the caller sets them again.
class Translations {
public:
    Translations();
    ~Translations();
    Translations(const Translations&) = delete;
    Translations& operator=(const Translations&) = delete;

    // Installs the translations of shown_language(stored), removing those
    // installed before. English, the source language, needs none.
    void apply(const QString& stored);

private:
    std::unique_ptr<QTranslator> own_;
    std::unique_ptr<QTranslator> qt_;
};

}  // namespace lumistrip

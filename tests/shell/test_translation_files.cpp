// The translation files: one per language offered, each complete (no
// unfinished, obsolete or empty entry), each translation keeping its
// source's placeholders and markup, and each exactly what the
// translations_update target would write from today's sources, so no text
// of the program is left out of them.

#include "shell/translations.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

using namespace lumistrip;

namespace {

const QString TS_DIR = QStringLiteral(LUMISTRIP_SOURCE_DIR "/translations");

struct Message {
    QString context;
    QString source;
    QString translation;
    QString type;  // "", or "unfinished", "obsolete", "vanished"
};

QList<Message> read_ts(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QXmlStreamReader xml(&file);
    QList<Message> messages;
    QString context;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) continue;
        if (xml.name() == QLatin1String("name")) context = xml.readElementText();
        if (xml.name() == QLatin1String("message")) messages << Message{context, {}, {}, {}};
        if (xml.name() == QLatin1String("source") && !messages.isEmpty()) messages.last().source = xml.readElementText();
        if (xml.name() == QLatin1String("translation") && !messages.isEmpty()) {
            messages.last().type = xml.attributes().value(QLatin1String("type")).toString();
            messages.last().translation = xml.readElementText();
        }
    }
    if (xml.hasError()) qWarning() << path << xml.errorString();
    return messages;
}

// What must pass through a translation untouched: placeholders, tags and
// entities, in any order.
QStringList markup(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("%\\d|<[^>]*>|&[a-z]+;"));
    QStringList found;
    for (auto it = pattern.globalMatch(text); it.hasNext();) found << it.next().captured();
    found.sort();
    return found;
}

QStringList ts_files() {
    QStringList files;
    for (const QString& name : QDir(TS_DIR).entryList({QStringLiteral("lumistrip_*.ts")}, QDir::Files))
        files << TS_DIR + QLatin1Char('/') + name;
    return files;
}

}  // namespace

class TestTranslationFiles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void one_file_per_language_offered() {
        QStringList expected;
        for (const Language& l : LANGUAGES) expected << QStringLiteral("lumistrip_%1.ts").arg(QLatin1String(l.code));
        expected.sort();
        QStringList present = QDir(TS_DIR).entryList({QStringLiteral("lumistrip_*.ts")}, QDir::Files);
        present.sort();
        QCOMPARE(present, expected);
    }

    void every_entry_translated_whole_data() {
        QTest::addColumn<QString>("path");
        for (const QString& path : ts_files()) QTest::newRow(qPrintable(QFileInfo(path).fileName())) << path;
    }
    void every_entry_translated_whole() {
        QFETCH(QString, path);
        const QList<Message> messages = read_ts(path);
        QVERIFY(!messages.isEmpty());
        QStringList faults;
        for (const Message& m : messages) {
            const QString where = m.context + QStringLiteral(": ") + m.source.left(50);
            if (!m.type.isEmpty()) faults << QStringLiteral("%1 (%2)").arg(where, m.type);
            else if (m.translation.trimmed().isEmpty()) faults << where + QStringLiteral(" (empty)");
            else if (markup(m.translation) != markup(m.source))
                faults << QStringLiteral("%1 (keeps %2 of %3)")
                              .arg(where, markup(m.translation).join(' '), markup(m.source).join(' '));
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    }

    // lupdate over today's sources changes nothing in any file.
    void files_hold_every_text_of_the_sources() {
        QTemporaryDir dir;
        QStringList copies;
        for (const QString& path : ts_files()) {
            copies << dir.filePath(QFileInfo(path).fileName());
            QVERIFY(QFile::copy(path, copies.last()));
        }
        QProcess lupdate;
        lupdate.setWorkingDirectory(QStringLiteral(LUMISTRIP_SOURCE_DIR));
        lupdate.start(QStringLiteral(LUMISTRIP_LUPDATE),
                      QStringList{"-silent", "-no-obsolete", "-locations", "none", "src", "-ts"} + copies);
        QVERIFY(lupdate.waitForFinished(60000));
        QCOMPARE(lupdate.exitCode(), 0);
        for (const QString& copy : copies) {
            QFile updated(copy), kept(TS_DIR + QLatin1Char('/') + QFileInfo(copy).fileName());
            QVERIFY(updated.open(QIODevice::ReadOnly) && kept.open(QIODevice::ReadOnly));
            QVERIFY2(updated.readAll() == kept.readAll(),
                     qPrintable(QFileInfo(copy).fileName() +
                                " differs from what lupdate makes of the sources: run the translations_update target "
                                "and translate what it adds"));
        }
    }
};

QTEST_APPLESS_MAIN(TestTranslationFiles)
#include "test_translation_files.moc"

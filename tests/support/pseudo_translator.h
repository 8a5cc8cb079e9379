#pragma once

// A language that does not exist: every text of the program comes back 30 %
// longer (each word lengthened by doubling some of its letters), the way
// German and French often run longer than English. Installed in place of a
// real translation, it shows whether a future language could still fit the
// settings window. Placeholders (%1), HTML tags and entities stay as they are.

#include <QTranslator>

#include <cmath>

namespace lumistrip::testing {

// `text` with every run of letters lengthened by about `factor` - 1.
inline QString lengthened(const QString& text, double factor = 1.3) {
    QString out;
    int i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        // Markup and placeholders pass unchanged.
        const QChar closing = c == QLatin1Char('<')   ? QLatin1Char('>')
                              : c == QLatin1Char('&') ? QLatin1Char(';')
                                                      : QChar();
        if (!closing.isNull()) {
            const int end = text.indexOf(closing, i);
            if (end > i) {
                out += text.mid(i, end - i + 1);
                i = end + 1;
                continue;
            }
        }
        if (c == QLatin1Char('%') && i + 1 < text.size() && text[i + 1].isDigit()) {
            out += text.mid(i, 2);
            i += 2;
            continue;
        }
        if (!c.isLetter()) {
            out += c;
            ++i;
            continue;
        }
        int end = i;
        while (end < text.size() && text[end].isLetter()) ++end;
        const QString word = text.mid(i, end - i);
        const int extra = static_cast<int>(std::ceil(word.size() * (factor - 1.0)));
        // The doubled letters spread evenly over the word.
        for (int k = 0, added = 0; k < word.size(); ++k) {
            out += word[k];
            if (added < extra && (k + 1) * extra >= (added + 1) * word.size()) {
                out += word[k];
                ++added;
            }
        }
        i = end;
    }
    return out;
}

class PseudoTranslator : public QTranslator {
public:
    using QTranslator::QTranslator;
    QString translate(const char*, const char* source, const char* = nullptr, int = -1) const override {
        return lengthened(QString::fromUtf8(source));
    }
    bool isEmpty() const override { return false; }
};

}  // namespace lumistrip::testing

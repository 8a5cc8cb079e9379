// FitTextButton: the caption's font shrinks, a point at a time down to 5 pt,
// until the caption fits the button's width, and never grows back.

#include "shell/fit_text_button.h"
#include "shell/style.h"

#include <QApplication>
#include <QFontMetrics>
#include <QtTest>

#include <memory>

using namespace lumistrip;

namespace {

int advance_at(QFont font, int points, const QString& text) {
    font.setPointSize(points);
    return QFontMetrics(font).horizontalAdvance(text);
}

// The largest size from `from` down to 5 whose advance fits, or 5.
int largest_fitting(const QFont& font, int from, const QString& text, int width) {
    for (int points = from; points > 5; --points)
        if (advance_at(font, points, text) <= width) return points;
    return 5;
}

}  // namespace

class TestFitTextButton : public QObject {
    Q_OBJECT

    QWidget* host_ = nullptr;  // a shown parent, so resizes reach a shown button at once

    // A shown button of the host with a 10 pt font.
    std::unique_ptr<FitTextButton> make_button(const QString& caption) {
        auto button = std::make_unique<FitTextButton>(caption, host_);
        QFont font = button->font();
        font.setPointSize(10);
        button->setFont(font);
        button->show();
        return button;
    }

private Q_SLOTS:
    void init() {
        host_ = new QWidget;
        host_->resize(1200, 200);
        host_->show();
    }
    void cleanup() { delete host_; }

    void shrinks_to_the_largest_size_that_fits_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("too_wide_by");  // pixels of the 10 pt advance beyond the width
        QTest::newRow("20 px too wide") << "CHOOSE A PICTURE" << 20;
        QTest::newRow("1 px too wide") << "Website" << 1;
        QTest::newRow("advance equal to the width fits") << "Pick colour" << 0;
        QTest::newRow("narrower than the width") << "OK" << -30;
        QTest::newRow("cannot fit: stays at 5 pt") << "A CAPTION FAR TOO LONG FOR ANY BUTTON" << 400;
    }

    void shrinks_to_the_largest_size_that_fits() {
        QFETCH(QString, caption);
        QFETCH(int, too_wide_by);
        auto b = make_button(caption);
        FitTextButton& button = *b;
        const QFont font = button.font();
        const int width = advance_at(font, 10, caption) - too_wide_by;
        button.resize(width, 40);  // the first fit comes with the first resize

        const int expected = largest_fitting(font, 10, caption, width);
        QCOMPARE(button.font().pointSize(), expected);
        if (expected > 5) QVERIFY(advance_at(font, expected, caption) <= width);
        if (expected < 10) QVERIFY(advance_at(font, expected + 1, caption) > width);

        button.resize(width + 300, 40);  // wider again: the size stays
        QCOMPARE(button.font().pointSize(), expected);
        button.setText(QStringLiteral("OK"));  // a shorter caption: the size stays
        QCOMPARE(button.font().pointSize(), expected);
    }

    void caption_is_not_fitted_before_the_first_resize() {
        QFont font;
        font.setPointSize(10);
        auto* button = new FitTextButton(QStringLiteral("A LONG CAPTION THAT DOES NOT FIT"));
        button->setFont(font);
        QCOMPARE(button->font().pointSize(), 10);
        button->setParent(host_);
        button->show();
        button->resize(40, 30);
        QCOMPARE(button->font().pointSize(), 5);
        delete button;
    }

    void set_text_fits_but_the_base_setter_does_not() {
        auto b = make_button(QStringLiteral("OK"));
        FitTextButton& button = *b;
        const QFont font = button.font();
        button.resize(advance_at(font, 10, QStringLiteral("OK")) + 10, 40);
        QCOMPARE(button.font().pointSize(), 10);

        const QString longer = QStringLiteral("SOMETHING MUCH LONGER");
        static_cast<QAbstractButton&>(button).setText(longer);
        QCOMPARE(button.font().pointSize(), 10);
        button.setText(longer);
        QCOMPARE(button.font().pointSize(), largest_fitting(font, 10, longer, button.width()));
        QVERIFY(button.font().pointSize() < 10);
    }

    void contents_margins_narrow_the_room() {
        const QString caption = QStringLiteral("MARGINS");
        auto b = make_button(caption);
        FitTextButton& button = *b;
        const QFont font = button.font();
        const int width = advance_at(font, 10, caption);
        button.setContentsMargins(15, 0, 15, 0);
        button.resize(width, 40);
        QCOMPARE(button.font().pointSize(), largest_fitting(font, 10, caption, width - 30));
    }

    void pixel_sized_font_becomes_points_data() {
        QTest::addColumn<int>("pixels");
        QTest::addColumn<int>("width");
        QTest::newRow("30 px, roomy") << 30 << 1000;
        QTest::newRow("30 px, tight") << 30 << 60;
        QTest::newRow("6 px, roomy") << 6 << 1000;
    }

    void pixel_sized_font_becomes_points() {
        QFETCH(int, pixels);
        QFETCH(int, width);
        const QString caption = QStringLiteral("PIXELS");
        FitTextButton button(caption, host_);
        QFont font;
        font.setPixelSize(pixels);
        button.setFont(font);
        QCOMPARE(button.font().pointSize(), -1);
        // Sized before it is shown: the first fit is made at this width, not
        // at a default width that a platform's wider default font overflows.
        button.resize(width, 40);
        button.show();
        QVERIFY(button.font().pointSize() > 0);
        QCOMPARE(button.font().pointSize(), largest_fitting(button.font(), 10, caption, width));
    }

    // Under the application's sheet (10 pt Bungee for push buttons), the fit
    // still holds once the button is shown, polished and hovered.
    void fit_survives_the_style_sheet() {
        qApp->setStyleSheet(QString(ORVELLE_STYLESHEET));
        const QString caption = QStringLiteral("CHOOSE A PICTURE");
        FitTextButton button(caption, host_);
        button.show();
        QCOMPARE(button.font().pointSize(), 10);
        const int width = advance_at(button.font(), 10, caption) - 20;
        button.resize(width, 60);
        const int fitted = button.font().pointSize();
        QCOMPARE(fitted, largest_fitting(button.font(), 10, caption, width));
        QTest::mouseMove(&button);
        QApplication::processEvents();
        button.update();
        QApplication::processEvents();
        QCOMPARE(button.font().pointSize(), fitted);
        qApp->setStyleSheet(QString());
    }
};

QTEST_MAIN(TestFitTextButton)
#include "test_fit_text_button.moc"

#pragma once

// A push button that shrinks its font until its caption fits its width.

#include <QPushButton>

class QResizeEvent;

namespace lumistrip {

class FitTextButton : public QPushButton {
    Q_OBJECT

public:
    // The caption is fitted at the first resize, when the button is laid out.
    explicit FitTextButton(const QString& text, QWidget* parent = nullptr);

    // Sets the caption, then fits it. QAbstractButton::setText does not fit.
    void setText(const QString& text);
    // Lowers the point size, one point at a time down to 5, until the
    // caption's advance is no wider than the contents rectangle. Never grows.
    void _adjust_font_size();

protected:
    void resizeEvent(QResizeEvent* event) override;
};

}  // namespace lumistrip

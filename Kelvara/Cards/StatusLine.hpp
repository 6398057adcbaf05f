#pragma once
// The editor's status line: one line of text that shrinks down to 75 % of its font's size before it is
// cut with an ellipsis, so a long message never runs past the sheet; each new message fades in and a
// cleared one fades out over 0.2 s.

#include <QPropertyAnimation>
#include <QWidget>

namespace kelvara::app {

class StatusLine final : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double opacity READ opacity WRITE setOpacity)
public:
    static constexpr double minimumScale = 0.75;
    static constexpr int calloutPixels = 12; // the callout text style
    static constexpr int fadeMs = 200;

    explicit StatusLine(QWidget* parent = nullptr);

    // The message; empty clears the line (after its fade).
    void setText(const QString& text);
    // The message being shown or fading out.
    const QString& text() const { return text_; }
    // The font and the line as they are drawn at the current width.
    QFont shownFont() const;
    QString shownText() const;
    // The text's colour, over the sheet the line lies on.
    QColor textColour() const;

    double opacity() const { return opacity_; }
    void setOpacity(double opacity);
    const QPropertyAnimation& fade() const { return fade_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    double opacity_ = 0;
    QPropertyAnimation fade_;
};

} // namespace kelvara::app

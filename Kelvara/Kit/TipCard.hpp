#pragma once
// A tinted card of a tip: a 32 px tile, a headline and a caption that wraps; at least 128 px tall.

#include <QColor>
#include <QWidget>

class QLabel;

namespace kelvara::app {

class TipCard final : public QWidget {
    Q_OBJECT
public:
    TipCard(const QString& symbol, const QColor& colour, const QString& title, const QString& text,
        QWidget* parent = nullptr);

    QLabel& titleLabel() { return *title_; }
    QLabel& textLabel() { return *text_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor colour_;
    QLabel* title_ = nullptr;
    QLabel* text_ = nullptr;
};

} // namespace kelvara::app

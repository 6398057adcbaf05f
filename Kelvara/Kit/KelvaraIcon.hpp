#pragma once
// The app's icon picture at a given size with a soft shadow under it. Without the picture it shows a
// snowflake tile, so a window never shows a hole.

#include <QImage>
#include <QPixmap>
#include <QWidget>

class QPainter;

namespace kelvara::app {

class KelvaraIcon final : public QWidget {
    Q_OBJECT
public:
    explicit KelvaraIcon(int size, QWidget* parent = nullptr);

    // "KelvaraIcon.png" in the resource folder ($KELVARA_RESOURCES, else <prefix>/share/kelvara); null
    // when it is missing or unreadable.
    static QImage picture();
    static QString resourceFolder();
    // The picture (or the snowflake tile) alone, without the shadow, for windows that draw it themselves.
    static QPixmap pixmap(int size, qreal devicePixelRatio = 2);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static void paintPicture(QPainter& painter, const QRectF& place, const QImage& picture, qreal ratio);

    int size_;
    QImage picture_;
};

} // namespace kelvara::app

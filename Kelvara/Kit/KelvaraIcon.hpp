#pragma once
// The app's icon picture at a given size with a soft shadow under it. Without the picture it shows a
// snowflake tile, so a window never shows a hole.

#include <QImage>
#include <QWidget>

namespace kelvara::app {

class KelvaraIcon final : public QWidget {
    Q_OBJECT
public:
    explicit KelvaraIcon(int size, QWidget* parent = nullptr);

    // "KelvaraIcon.png" in the resource folder ($KELVARA_RESOURCES, else <prefix>/share/kelvara); null
    // when it is missing or unreadable.
    static QImage picture();
    static QString resourceFolder();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int size_;
    QImage picture_;
};

} // namespace kelvara::app

#pragma once
// The updater's own windows: the "found / downloading / ready / error" window and the small notices.
// Both are modeless, one at a time, centred on the primary screen and shown on the current workspace.

#include <QPointer>
#include <QWidget>

class QLabel;
class QMessageBox;
class QProgressBar;
class QPushButton;

namespace kelvara::app {

class Updater;

class UpdateWindow final : public QWidget {
    Q_OBJECT
public:
    explicit UpdateWindow(Updater& updater, QWidget* parent = nullptr);

    QString title() const;
    QString text() const;
    QStringList buttons() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void refresh();

    Updater& updater_;
    QLabel* title_;
    QLabel* text_;
    QProgressBar* progress_;
    QPushButton* primary_;
    QPushButton* secondary_;
};

// Shows the update window and the notices as the updater asks for them.
class UpdateWindows final : public QObject {
    Q_OBJECT
public:
    explicit UpdateWindows(Updater& updater, QObject* parent = nullptr);
    ~UpdateWindows() override;

    UpdateWindow* window() const { return window_.get(); }
    QMessageBox* notice() const;

private:
    void windowChanged();
    void noticeChanged();

    Updater& updater_;
    std::unique_ptr<UpdateWindow> window_;
    QPointer<QMessageBox> notice_;
};

// Centres a top-level window on the primary screen and brings it forward.
void presentCentred(QWidget& window);

} // namespace kelvara::app

#pragma once
// The "Updates" section of the settings: the automatic-install switch and the version row with its
// one button. It keeps no state of its own and follows the updater live.

#include <QDateTime>
#include <QWidget>

class QAbstractButton;
class QLabel;
class QPushButton;

namespace kelvara::app {

class Updater;

// The switch's subtitle and the version row's subtitle, by the updater's state.
QString switchSubtitle(const Updater& updater);
QString versionSubtitle(const Updater& updater, const QDateTime& now);
// "just now", "5 minutes ago", "yesterday", "3 days ago".
QString relativeTime(const QDateTime& then, const QDateTime& now);

class UpdatesSection final : public QWidget {
    Q_OBJECT
public:
    explicit UpdatesSection(Updater& updater, QWidget* parent = nullptr);

    QAbstractButton* autoSwitch() const { return switch_; }
    QPushButton* button() const { return button_; }
    QLabel* switchSubtitleLabel() const { return switchSubtitle_; }
    QLabel* versionTitleLabel() const { return versionTitle_; }
    QLabel* versionSubtitleLabel() const { return versionSubtitle_; }

private:
    void refresh();

    Updater& updater_;
    QAbstractButton* switch_;
    QLabel* switchSubtitle_;
    QLabel* versionTitle_;
    QLabel* versionSubtitle_;
    QPushButton* button_;
};

} // namespace kelvara::app

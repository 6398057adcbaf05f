#pragma once
// The wishes the user let Santa's diary keep, under the Snow Play page's switch for keeping them: a
// disclosure "Your wishes (N)", closed at first, listing them newest first with their days, and "Delete
// all…", which asks before the diary forgets them. Nothing shows while there are none.
//
// The list is a copy: it is read again when the block is built, each time its page comes on screen and
// each time the keep switch changes; deleting goes through the diary and touches nothing else.

#include "Kelvara/State/SantaDiary.hpp"

#include <QPointer>
#include <QWidget>

#include <vector>

class QMessageBox;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace kelvara::platform {
class Defaults;
}

namespace kelvara::app {

class Settings;

class KeptWishes final : public QWidget {
    Q_OBJECT
public:
    KeptWishes(platform::Defaults& diary, Settings& settings, QWidget* parent = nullptr);

    void reload();

    const std::vector<SantaDiary::SavedWish>& wishes() const { return wishes_; }
    QToolButton& disclosure() { return *disclosure_; }
    QWidget& list() { return *list_; }
    QPushButton& deleteAllButton() { return *deleteAll_; }
    // The open confirmation; none while it is not asking.
    QMessageBox* confirmation() const;

    static QString title(int count);

private:
    void rebuildRows();
    void askToDeleteAll();

    platform::Defaults& diary_;
    std::vector<SantaDiary::SavedWish> wishes_;
    QToolButton* disclosure_ = nullptr;
    QWidget* list_ = nullptr;
    QVBoxLayout* rows_ = nullptr;
    QPushButton* deleteAll_ = nullptr;
    QPointer<QMessageBox> confirmation_;
};

} // namespace kelvara::app

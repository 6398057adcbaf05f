#pragma once
// The temporary folder that shared snow cards are written to. It is private to the user: "Kelvara Snow
// Cards" in the session's runtime folder ($XDG_RUNTIME_DIR), else a folder of this run's own made with a
// fresh name in the temporary folder. Nothing in it outlives the run.

#include <QDateTime>
#include <QString>

#include <map>

#include <optional>

namespace kelvara::app {

// Where a folder may be made: the runtime folder (may be empty) and the temporary folder for the fallback.
struct SnowCardPlaces {
    QString runtime;
    QString temporary;
    static SnowCardPlaces ofThisSession(); // $XDG_RUNTIME_DIR and the system's temporary folder
};

// A real folder (not a link), owned by this user, that no one else may enter.
bool isPrivateFolder(const QString& path);

// Removes the folder and everything in it without following any link: a link inside is removed as a link,
// and a link at the folder's own name is left alone. False when anything stays.
bool removeFolderNoFollow(const QString& path);

// The folder of one run: made on first use, checked before every use.
class SnowCardFolder {
public:
    explicit SnowCardFolder(SnowCardPlaces places);

    // The folder, made with mode 0700 when missing; none when no private folder can be had.
    std::optional<QString> path();
    // Removes the folder this run uses, and a leftover one at the runtime folder's name; only private
    // folders are touched.
    void clear();

    static constexpr qint64 keptSeconds = 24 * 60 * 60;
    // The file was handed to another program: the entry of the folder holding it stays for a day.
    void keep(const QString& path, const QDateTime& when);
    // Removes everything in the folder but the entries handed on less than a day ago.
    void sweep(const QDateTime& now);

private:
    QString runtimeFolder() const;

    SnowCardPlaces places_;
    std::optional<QString> made_; // a fresh-named folder made by this run
    std::map<QString, QDateTime> handedOn_; // entries of the folder, by when they were handed on
};

// The one folder of this process.
SnowCardFolder& snowCardFolder();
std::optional<QString> snowCardTempFolder();
// Removes the folder with everything in it; a failure is logged and otherwise ignored.
void clearSnowCardTempFolder();
// Removes what no other program was given (or was given a day ago or more).
void sweepSnowCardTempFolder();

} // namespace kelvara::app

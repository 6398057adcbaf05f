// Saving a card: the user's file is replaced whole or left as it was, and the hidden partial name is
// never a target.
#include "Kelvara/Cards/CardFiles.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kelvara::app {
namespace {

// A file that cannot be opened gives the same empty array as an empty file, so the tests compare
// against non-empty text.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ASSERT_TRUE needs a void function and leaves only this helper, not the calling test. The file
// closes as it goes out of scope, so the bytes are written out before the caller goes on.
void put(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

TEST(CardFiles, ReplacesAnExistingFileWholeAndLeavesNoPartialBehind)
{
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("Snow card for Bo.png"));
    put(target, "old card");
    EXPECT_EQ(writeCardFile(target, "new card"), CardWrite::written);
    EXPECT_EQ(contents(target), QByteArray("new card"));
    // The partial name is hidden, so without QDir::Hidden a leftover would go unnoticed. The one
    // entry expected is the target itself.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(CardFiles, AFailedWriteKeepsTheUsersFile)
{
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("card.png"));
    put(target, "old card");
    // Something that is not a file sits at the partial name, so the new card cannot be written.
    ASSERT_TRUE(QDir().mkpath(partialCardPath(target) + QStringLiteral("/inside")));
    // The folder at the partial name is not empty, so it can neither be opened for writing nor
    // cleared away by a plain delete.
    EXPECT_EQ(writeCardFile(target, "new card"), CardWrite::failed);
    EXPECT_EQ(contents(target), QByteArray("old card"));
    // The obstacle must survive as well: a failed save does not clear away what it found there.
    EXPECT_TRUE(QFileInfo(partialCardPath(target) + QStringLiteral("/inside")).isDir());
}

TEST(CardFiles, ALinkPlantedAtThePartialNameIsNotFollowed)
{
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("card.png"));
    const QString elsewhere = folder.filePath(QStringLiteral("someone else's file"));
    put(elsewhere, "theirs");
    ASSERT_TRUE(QFile::link(elsewhere, partialCardPath(target)));
    // Writing through the link would put the card into the other file, so the save has to fail
    // instead.
    EXPECT_EQ(writeCardFile(target, "new card"), CardWrite::failed);
    EXPECT_EQ(contents(elsewhere), QByteArray("theirs"));
    // The target did not exist before, and a failed save must not leave an empty or partial one.
    EXPECT_FALSE(QFile::exists(target));
}

TEST(CardFiles, RefusesThePartialNameAFolderAndNothing)
{
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("card.png"));
    const QString partial = partialCardPath(target);
    EXPECT_TRUE(isPartialCardPath(partial));
    EXPECT_FALSE(isPartialCardPath(target));
    // These three are turned down as refused, a different result from the failed of a write that
    // was tried.
    for (const QString& path : { partial, folder.path(), QString() })
        EXPECT_EQ(writeCardFile(path, "x"), CardWrite::refused) << path.toStdString();
    // Asking for the partial name itself must not create it either.
    EXPECT_FALSE(QFile::exists(partial));
}

} // namespace
} // namespace kelvara::app

/*
 * Creates the manager on first use, so a test can fill the fake screens, defaults and desktop
 * before the constructor sees them, and returns that same manager until it is dropped. The fakes
 * and the temporary home outlive a dropped manager, so the next one finds the records, pictures
 * and files the last one left, as after a restart of the program.
 */
#pragma once
// A wallpaper manager over fake screens, defaults and desktop pictures, with its folder, a resource
// folder and the user's own pictures in a temporary home.

#include "Kelvara/Wallpapers/WallpaperManager.hpp"
#include "Platform/Fakes/FakeDefaults.hpp"
#include "Platform/Fakes/FakeDesktop.hpp"
#include "Platform/Fakes/FakeDesktopPicture.hpp"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace kelvara::test {

class WallpaperFixture : public ::testing::Test {
protected:
    // Upper limit for a wait, in milliseconds. A wait ends as soon as its condition holds, so only
    // a failing test takes this long.
    static constexpr int deadlineMs = 60'000;

    WallpaperFixture()
    {
        // The manager's own Wallpapers folder is not made here. A test that writes into it before
        // the manager does must create it first.
        QDir(root.path()).mkpath(QStringLiteral("Pictures"));
        QDir(root.path()).mkpath(QStringLiteral("resources/wallpapers"));
    }

    // The reference is valid only until remake(); call this again afterwards.
    app::WallpaperManager& manager()
    {
        if (!manager_)
            manager_ = std::make_unique<app::WallpaperManager>(
                defaults, screens, desktop, app::WallpaperManager::Places { folder(), resources() });
        return *manager_;
    }
    // Only drops the manager; the next call of manager() builds the new one.
    void remake() { manager_.reset(); }

    QString folder() const { return root.filePath(QStringLiteral("Wallpapers")); }
    QString resources() const { return root.filePath(QStringLiteral("resources")); }

    // The key is passed for both constructor arguments. With the default size and scale a screen
    // has 80x50 pixels, which is the size in many of the tests' file names.
    static platform::ScreenInfo screen(
        const std::string& key, double width = 80, double height = 50, double scale = 1)
    {
        platform::ScreenInfo info(key, key);
        info.frame = Rect { 0, 0, width, height };
        info.visibleFrame = info.frame;
        info.scale = scale;
        return info;
    }

    // A picture of the user's own, shown on the screen with the given options.
    std::string showOwn(const std::string& key, const QString& name,
        std::optional<platform::DesktopPictureOptions> options
        = platform::DesktopPictureOptions { 1, false, "#102030" })
    {
        const QString path = root.filePath(QStringLiteral("Pictures/") + name);
        writeFile(path, "own picture " + name.toUtf8());
        desktop.shown[key] = { path.toStdString(), options };
        return path.toStdString();
    }

    // Replaces what the file held. ASSERT_TRUE needs a void function and leaves only this helper,
    // so the calling test runs on after a failure.
    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // A small PNG in the resource folder's wallpapers, as the build bundles them.
    void bundle(const QString& fileName, QColor colour = Qt::darkBlue)
    {
        QImage picture(16, 9, QImage::Format_RGB32);
        picture.fill(colour);
        ASSERT_TRUE(picture.save(resources() + QStringLiteral("/wallpapers/") + fileName));
    }

    // Runs the event loop while waiting, and returns false if the manager is still working at the
    // deadline.
    bool waitIdle()
    {
        return QTest::qWaitFor([this] { return !manager().isWorking(); }, deadlineMs);
    }

    // Empty when the desktop reports no picture for the screen.
    std::string shownOn(const std::string& key) { return desktop.picture(key).value_or(std::string()); }

    QTemporaryDir root;
    platform::FakeDefaults defaults;
    platform::FakeScreenSource screens;
    platform::FakeDesktopPicture desktop;

private:
    // Declared last so that it is destroyed first, while the fakes it was built on still exist.
    std::unique_ptr<app::WallpaperManager> manager_;
};

} // namespace kelvara::test

#pragma once
// The settings models with a wallpaper manager over a fake desktop picture: its resource folder and
// wallpaper folder in a temporary home, and a loopback HTTPS server the catalogue downloads come from.

#include "Kelvara/Wallpapers/WallpaperManager.hpp"
#include "Platform/Fakes/FakeDesktopPicture.hpp"
#include "tests/Kelvara/Net/TestHttpsServer.hpp"
#include "tests/Kelvara/SettingsWindow/SettingsWindowFixture.hpp"

#include <QCryptographicHash>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <memory>

namespace kelvara::app::testing {

class WallpaperPageTest : public SettingsWindowTest {
protected:
    static constexpr int deadlineMs = 60'000;

    WallpaperPageTest()
    {
        QDir(root.path()).mkpath(QStringLiteral("resources/wallpapers"));
        setenv("KELVARA_WALLPAPER_BASE", server.url(QStringLiteral("/wallpapers/")).toUtf8().constData(), 1);
    }
    ~WallpaperPageTest() override { unsetenv("KELVARA_WALLPAPER_BASE"); }

    WallpaperManager& manager()
    {
        if (!manager_) {
            manager_ = std::make_unique<WallpaperManager>(defaults, screens, desktop,
                WallpaperManager::Places { root.filePath(QStringLiteral("Wallpapers")),
                    root.filePath(QStringLiteral("resources")) });
            manager_->setTls(server.clientConfiguration());
        }
        return *manager_;
    }

    // A small picture in the resource folder's wallpapers, as the build bundles them.
    void bundle(const QString& fileName, QColor colour = Qt::darkBlue)
    {
        QImage picture(32, 20, QImage::Format_RGB32);
        picture.fill(colour);
        ASSERT_TRUE(picture.save(root.filePath(QStringLiteral("resources/wallpapers/") + fileName)));
    }

    // A catalogue download served by the test server.
    PaintedWallpaper served(const std::string& id, const std::string& name)
    {
        const QByteArray bytes = QByteArray("painted ") + QByteArray::fromStdString(id).repeated(50);
        PaintedWallpaper entry { id, name, "snow", std::nullopt, false,
            QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString(), bytes.size() };
        server.answer(QStringLiteral("/wallpapers/") + QString::fromStdString(*entry.downloadFileName()),
            test::Answer { 200, bytes, {}, -1 });
        return entry;
    }

    bool waitIdle()
    {
        return QTest::qWaitFor([this] { return !manager().isWorking(); }, deadlineMs);
    }

    QTemporaryDir root;
    platform::FakeDesktopPicture desktop;
    test::TestHttpsServer server;

private:
    std::unique_ptr<WallpaperManager> manager_;
};

} // namespace kelvara::app::testing

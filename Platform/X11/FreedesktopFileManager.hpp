#pragma once
// The file manager on a freedesktop desktop: org.freedesktop.FileManager1's ShowItems over D-Bus (Files,
// Dolphin, Thunar, Nemo and others answer it), and opening a folder through Qt.

#include "Platform/FileManager.hpp"

#include <QDBusConnection>

namespace kelvara::platform {

class FreedesktopFileManager final : public FileManager {
public:
    static constexpr int answerWithinMs = 5000;

    explicit FreedesktopFileManager(const QDBusConnection& bus);

    void showItem(const std::string& path, Done done) override;
    bool openFolder(const std::string& path) override;

private:
    QDBusConnection bus_;
};

} // namespace kelvara::platform

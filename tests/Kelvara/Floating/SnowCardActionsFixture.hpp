#pragma once
// A snow card open on fakes of everything it hands things to: the clipboard of the offscreen platform,
// the save chooser, the mail program, the file manager, a hand-driven video job and a real private card
// folder in a temporary place, with the time set by the test.

#include "Kelvara/Cards/SnowCardForm.hpp"
#include "Kelvara/Floating/SnowCardController.hpp"
#include "Kelvara/Shell/SnowCardFolder.hpp"
#include "Platform/Fakes/FakeDesktop.hpp"
#include "Platform/Fakes/FakeFileManager.hpp"
#include "Platform/Fakes/FakeMailComposer.hpp"
#include "tests/Kelvara/Floating/SnowCardStandIns.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kelvara::app::testing {

// Video jobs that end when the test says so; a finished job writes a few bytes where the video goes.
struct FakeVideoJobs {
    struct Started {
        SnowCardVideoWriter::Job job;
        SnowCardVideoHooks hooks;
        std::shared_ptr<SnowCardCancel> cancel;
    };
    std::vector<Started> started;

    SnowCardController::VideoStarter starter()
    {
        return [this](SnowCardVideoWriter::Job job, QObject*, SnowCardVideoHooks hooks,
                   std::shared_ptr<SnowCardCancel> cancel) {
            started.push_back({ std::move(job), std::move(hooks), cancel });
            return cancel;
        };
    }
    void finish(std::size_t index, SnowCardVideoWriter::Outcome outcome = SnowCardVideoWriter::Outcome::done)
    {
        Started& job = started.at(index);
        if (outcome == SnowCardVideoWriter::Outcome::done) {
            QFile file(job.job.path);
            if (file.open(QIODevice::WriteOnly))
                file.write("video " + QByteArray::number(static_cast<qulonglong>(index)));
            job.hooks.progress(1.0);
        }
        job.hooks.finished({ outcome, {} });
    }
};

class SnowCardActionsTest : public ::testing::Test, public SnowCardStandIns {
protected:
    SnowCardActionsTest()
    {
        QDir().mkpath(root.filePath(QStringLiteral("run")));
        QDir().mkpath(root.filePath(QStringLiteral("Videos")));
        standIn(controller);
        SnowCardController::Outlets outlets;
        outlets.mail = &mail;
        outlets.files = &files;
        outlets.folder = [this] { return folder.path(); };
        outlets.handOn = [this](const QString& path) { folder.keep(path, now); };
        outlets.videos = [this] { return videosFolder(); };
        outlets.startVideo = jobs.starter();
        outlets.now = [this] { return now; };
        outlets.activeWindow = [this] { return desktopActive; };
        outlets.activate = [this](std::uintptr_t window) {
            activated.push_back(window);
            desktopActive = window;
        };
        controller.setOutlets(std::move(outlets));
    }
    ~SnowCardActionsTest() override
    {
        controller.close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void show(SnowCardKind kind = SnowCardKind::picture)
    {
        controller.show(QStringLiteral("Ana"), QStringLiteral("w3-village"), false,
            kelvara::Rect { 0, 0, 1440, 1000 }, [] {});
        model().setTo(QStringLiteral("Bo"));
        model().setKind(kind);
    }
    SnowCardModel& model() const { return *controller.model(); }
    QString videosFolder() const { return root.filePath(QStringLiteral("Videos")); }
    QString cardFolder() const { return root.filePath(QStringLiteral("run/Kelvara Snow Cards")); }
    bool insideCardFolder(const QString& path) const { return path.startsWith(cardFolder() + u'/'); }
    bool keptAbove() const { return controller.panel() && controller.panel()->keptAbove(); }

    QTemporaryDir root;
    QDateTime now = QDateTime(QDate(2026, 12, 20), QTime(10, 0), Qt::UTC);
    SnowCardFolder folder { { root.filePath(QStringLiteral("run")), root.filePath(QStringLiteral("tmp")) } };
    platform::FakeMotionPreference motion;
    platform::FakeMailComposer mail;
    platform::FakeFileManager files;
    FakeVideoJobs jobs;
    // The desktop's active window (another program's at first) and every activation asked for.
    std::optional<std::uintptr_t> desktopActive = 0x4000001;
    std::vector<std::uintptr_t> activated;
    SnowCardController controller { &motion, [this] { folder.sweep(now); } };
};

} // namespace kelvara::app::testing

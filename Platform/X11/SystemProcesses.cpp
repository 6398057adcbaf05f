/*
 * Passes launching, the process id and trashing straight to Qt's static functions; it keeps no
 * state, and a failed launch or trashing shows only as false.
 */
#include "Platform/X11/SystemProcesses.hpp"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStringList>

namespace kelvara::platform {

bool QtProcessLauncher::startDetached(const std::string& program, const std::vector<std::string>& arguments)
{
    QStringList list;
    // One list entry per argument, so spaces inside one need no quoting.
    for (const std::string& argument : arguments)
        list << QString::fromStdString(argument);
    return QProcess::startDetached(QString::fromStdString(program), list);
}

long long QtProcessLauncher::processId() const
{
    return QCoreApplication::applicationPid();
}

bool FreedesktopTrash::moveToTrash(const std::string& path)
{
    return QFile::moveToTrash(QString::fromStdString(path));
}

} // namespace kelvara::platform

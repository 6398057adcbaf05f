/*
 * Takes over Qt's message handler, which is one for the whole process, and hands it back on
 * destruction; messages of other categories are dropped meanwhile. The handler is a plain function
 * without an object, so the lines are static, and only one instance should live at a time.
 */
#pragma once
// The "kelvara.recovery" lines written while a RecoveryLog lives.

#include <QLoggingCategory>
#include <QString>

#include <string>
#include <vector>

namespace kelvara::app::testing {

class RecoveryLog {
public:
    RecoveryLog()
    {
        // Lines outlive their log and stay readable until the next one starts.
        lines().clear();
        previous_ = qInstallMessageHandler(&RecoveryLog::handle);
        QLoggingCategory::setFilterRules(QStringLiteral("kelvara.recovery.info=true"));
    }
    ~RecoveryLog()
    {
        qInstallMessageHandler(previous_);
        QLoggingCategory::setFilterRules(QString());
    }
    RecoveryLog(const RecoveryLog&) = delete;
    RecoveryLog& operator=(const RecoveryLog&) = delete;

    static std::vector<std::string>& lines()
    {
        static std::vector<std::string> stored;
        return stored;
    }

private:
    static void handle(QtMsgType, const QMessageLogContext& context, const QString& message)
    {
        if (context.category != nullptr && std::string(context.category) == "kelvara.recovery")
            lines().push_back(message.toStdString());
    }
    QtMessageHandler previous_ = nullptr;
};

} // namespace kelvara::app::testing

#pragma once
// The grouped form of the settings pages: a FormPage holds FormSections top to bottom; a section is an
// optional secondary header, a rounded card of rows parted by thin lines, and an optional wrapped caption.
// SettingRow is the usual row: the label, a stretch, then the control.

#include <QColor>
#include <QWidget>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace kelvara::app {

class SettingLabel;

class SettingRow final : public QWidget {
    Q_OBJECT
public:
    // Takes both widgets; `control` may be null for a row that only tells.
    SettingRow(SettingLabel* label, QWidget* control, QWidget* parent = nullptr);
    SettingRow(const QString& title, const std::optional<QString>& subtitle, const QString& symbol,
        const QColor& colour, QWidget* control, QWidget* parent = nullptr);

    SettingLabel& label() { return *label_; }
    QWidget* control() { return control_; }

private:
    SettingLabel* label_;
    QWidget* control_;
};

class FormSection final : public QWidget {
    Q_OBJECT
public:
    explicit FormSection(const std::optional<QString>& header = std::nullopt,
        const std::optional<QString>& footer = std::nullopt, QWidget* parent = nullptr);

    // Adds a row to the card (the section takes it) and returns it.
    QWidget* addRow(QWidget* row);
    int rowCount() const;
    // Removes every row (a section whose rows follow a changing list).
    void clearRows();
    // None without a header or footer.
    QLabel* headerLabel() { return header_; }
    QLabel* footerLabel() { return footer_; }

private:
    QLabel* header_ = nullptr;
    QLabel* footer_ = nullptr;
    QWidget* card_ = nullptr;
    QVBoxLayout* rows_ = nullptr;
};

class FormPage final : public QWidget {
    Q_OBJECT
public:
    explicit FormPage(QWidget* parent = nullptr);

    FormSection* addSection(const std::optional<QString>& header = std::nullopt,
        const std::optional<QString>& footer = std::nullopt);
    // A widget across the page's width outside any card (a banner).
    void addWidget(QWidget* widget);
    QList<FormSection*> sections() const;

private:
    QVBoxLayout* layout_;
};

} // namespace kelvara::app

#pragma once

#include "document/ImporterOption.h"

#include <QDialog>

#include <functional>
#include <vector>

class QDialogButtonBox;
class QVBoxLayout;

namespace quorin::dusk {

class ImporterOptionWidget;

// Lets the user review the import settings of one file before it is imported: one widget per
// option, the hidden ones only in the debug form under "[DEBUG] Importers". Yes imports with the
// edited settings, Yes to All also keeps them for the other files of the same type, Cancel stops.
class ImporterOptionDialog : public QDialog {
    Q_OBJECT

public:
    ImporterOptionDialog(std::vector<dawn::ImporterOption> options, bool debug, QWidget* parent = nullptr);
    ~ImporterOptionDialog() override;

    // The options the user kept, in the given order; options of an unknown kind are dropped.
    [[nodiscard]] std::vector<dawn::ImporterOption> options() const;
    // Whether the dialog was accepted with Yes to All.
    [[nodiscard]] bool yesToAll() const { return m_yesToAll; }
    [[nodiscard]] const std::vector<ImporterOptionWidget*>& optionWidgets() const { return m_optionWidgets; }
    [[nodiscard]] QDialogButtonBox* buttonBox() const { return m_buttonBox; }

    // The widget of one option by its kind; null for a kind the dialog does not show.
    [[nodiscard]] static ImporterOptionWidget* createOptionWidget(const dawn::ImporterOption& option,
                                                                  QWidget* parent = nullptr);

    // Whether the option's widget has an editor to show; the widget of "Finalize" is empty and an
    // unknown kind gets none, so such options alone leave nothing to ask outside the debug form.
    [[nodiscard]] static bool hasEditor(const dawn::ImporterOption& option);

private:
    QVBoxLayout* m_mainLayout;
    QVBoxLayout* m_visibleLayout;
    QVBoxLayout* m_hiddenLayout;
    QDialogButtonBox* m_buttonBox;
    bool m_yesToAll = false;
    std::vector<ImporterOptionWidget*> m_optionWidgets;
};

// The import's one question about the files it misses, `fileName` the first of them, in a box
// that does not block the program (titled "'<file>' not found"): "Search a Folder..." opens Qt's
// folder dialog (with the same title, accepted with "Add to search") and gives the folder chosen
// to `answer`; "Leave Out Missing Files", the box's close button, or a folder dialog closed
// without a folder give it an empty text. The import controller's question
// (ImporterController::setMissingFilesQuestion).
QObject* askAboutMissingFiles(const QString& fileName, std::function<void(const QString& folder)> answer);

} // namespace quorin::dusk

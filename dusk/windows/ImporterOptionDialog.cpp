/*
 * Builds the form that reviews import settings, and the non-blocking boxes that ask about missing
 * files. The form's constructor turns options into widgets through createOptionWidget, lets them
 * load their stored values and sorts them into a shown and a hidden layout; the widgets then edit
 * their own copies, and options() collects the included ones. askAboutMissingFiles works by
 * callback instead: its box may open a folder dialog as its child, and the one that ends the
 * question passes a folder or an empty text to `answer`.
 */
#include "dusk/windows/ImporterOptionDialog.h"

#include "dusk/core/Translate.h"
#include "dusk/windows/ImporterOptionWidget.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorin::dusk {

namespace {

using Kind = dawn::ImporterOption::Kind;

QString optionText(const char* key, const char* english) {
    return translate("ImporterOption", key, english);
}

} // namespace

// The flag given to a widget is its inclusion before loadValue, which the caller must still run,
// as the dialog's constructor does. A new kind needs a case here and, if it has something to edit,
// one in hasEditor too.
ImporterOptionWidget* ImporterOptionDialog::createOptionWidget(const dawn::ImporterOption& option,
                                                               QWidget* parent) {
    switch (option.kind) {
    case Kind::Finalize:
        return new HiddenOptionWidget(option, parent);
    case Kind::Embedded:
        return new CheckBoxOptionWidget(option, optionText("TXT_Embedded", "Embedded"), true, parent);
    case Kind::Up:
        // The numbers are what gets stored: an option holding 1, or the text "1", shows Y and
        // comes back as the whole number 1.
        return new ComboBoxOptionWidget(
            option, optionText("TXT_Up", "Up"), false,
            {{0, QStringLiteral("X")}, {1, QStringLiteral("Y")}, {2, QStringLiteral("Z")}}, parent);
    case Kind::Scale:
        return new SpinBoxOptionWidget(option, optionText("TXT_Scale", "Scale"), false, 1.0, 0.01, 10000.0,
                                       parent);
    case Kind::Hierarchy:
        return new ComboBoxOptionWidget(option, optionText("TXT_Hierarchy", "Hierarchy"), false,
                                        {{0, optionText("TXT_Keep", "Keep")},
                                         {1, optionText("TXT_CollapseByMaterial", "Collapse by material")},
                                         {2, optionText("TXT_CollapseAll", "Collapse all")}},
                                        parent);
    case Kind::Views:
        return new CheckBoxOptionWidget(option, optionText("TXT_Views", "Views"), true, parent);
    default:
        return nullptr;
    }
}

bool ImporterOptionDialog::hasEditor(const dawn::ImporterOption& option) {
    switch (option.kind) {
    case Kind::Embedded:
    case Kind::Up:
    case Kind::Scale:
    case Kind::Hierarchy:
    case Kind::Views:
        return true;
    default:
        return false;
    }
}

ImporterOptionDialog::ImporterOptionDialog(std::vector<dawn::ImporterOption> options, bool debug,
                                           QWidget* parent)
    : QDialog(parent), m_mainLayout(new QVBoxLayout(this)), m_visibleLayout(new QVBoxLayout),
      m_hiddenLayout(new QVBoxLayout), m_buttonBox(nullptr) {
    m_mainLayout->setContentsMargins(5, 5, 5, 5);
    m_visibleLayout->setContentsMargins(0, 0, 0, 0);
    m_hiddenLayout->setContentsMargins(0, 0, 0, 0);
    if (debug) {
        m_hiddenLayout->addWidget(new QLabel(QStringLiteral("[DEBUG] Importers"), this));
    }
    // The widgets get the dialog as parent at once, because the two inner layouts join the main
    // one after this loop.
    for (const dawn::ImporterOption& option : options) {
        ImporterOptionWidget* widget = createOptionWidget(option, this);
        if (widget == nullptr) {
            continue;
        }
        widget->loadValue();
        // An option without an editor shows nothing outside the debug form, whatever its flag.
        if (!option.visible || !hasEditor(option)) {
            // Hidden explicitly, the widget stays hidden when the dialog is shown and takes no
            // room in the layout, yet its option still counts in options().
            widget->setVisible(debug);
            m_hiddenLayout->addWidget(widget);
        } else {
            m_visibleLayout->addWidget(widget);
        }
        // Both groups share one list, so options() keeps the given order however the form splits
        // them: a hidden option between two shown ones still comes back second.
        m_optionWidgets.push_back(widget);
    }
    setWindowTitle(optionText("TXT_DialogTitle", "Options"));
    m_buttonBox = new QDialogButtonBox(
        QDialogButtonBox::Yes | QDialogButtonBox::YesToAll | QDialogButtonBox::Cancel, this);
    m_mainLayout->addLayout(m_visibleLayout);
    m_mainLayout->addLayout(m_hiddenLayout);
    m_mainLayout->addWidget(m_buttonBox, 64);
    m_mainLayout->setSizeConstraint(QLayout::SetFixedSize);
    setWindowFlags((windowFlags() & ~Qt::WindowContextHelpButtonHint) | Qt::WindowStaysOnTopHint);
    // Yes and Yes to All both make the button box emit accepted, so the clicked button itself is
    // examined to tell them apart.
    connect(m_buttonBox, &QDialogButtonBox::clicked, this, [this](QAbstractButton* button) {
        const QDialogButtonBox::StandardButton which = m_buttonBox->standardButton(button);
        if (which == QDialogButtonBox::Yes) {
            accept();
        } else if (which == QDialogButtonBox::YesToAll) {
            // Set before accept(), whose signals may already lead a listener to read yesToAll().
            m_yesToAll = true;
            accept();
        } else {
            reject();
        }
    });
}

ImporterOptionDialog::~ImporterOptionDialog() = default;

std::vector<dawn::ImporterOption> ImporterOptionDialog::options() const {
    std::vector<dawn::ImporterOption> result;
    for (const ImporterOptionWidget* widget : m_optionWidgets) {
        if (widget->isIncluded()) {
            result.push_back(widget->option());
        }
    }
    return result;
}

namespace {

// Qt's folder dialog, titled "'<file>' not found" and accepted with "Add to search", shown without
// blocking: `answer` gets the folder chosen, or an empty text when the dialog is closed. The
// dialog goes with `question`.
void askForMissingFileFolder(QWidget* question, const QString& fileName,
                             std::function<void(const QString& folder)> answer) {
    auto* dialog = new QFileDialog(question, QString(), QString(), QString());
    dialog->setWindowModality(Qt::NonModal);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setLabelText(QFileDialog::Accept, translate("Common", "TXT_AddToSearch", "Add to search"));
    dialog->setWindowTitle(translate("Common", "TXT_NotFound-%1", "'%1' not found").arg(fileName));
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, answer = std::move(answer)](int result) {
        // The finished signal comes for either outcome, so the result is tested too: a folder
        // picked in a dialog that is then cancelled still gives an empty text.
        const QStringList chosen = dialog->selectedFiles();
        answer(result == QDialog::Accepted && !chosen.isEmpty() ? chosen.front() : QString());
    });
    dialog->show();
}

} // namespace

// Returns at once, and the answer comes later through the callback. The box has no parent and
// deletes itself after the answer; destroying it sooner takes an open folder dialog with it.
QObject* askAboutMissingFiles(const QString& fileName, std::function<void(const QString& folder)> answer) {
    auto* box = new QMessageBox(
        QMessageBox::Question, translate("Common", "TXT_NotFound-%1", "'%1' not found").arg(fileName),
        translate("Common", "TXT_MissingFiles-%1",
                  "The model refers to files that are not beside it, %1 first. Search a folder for "
                  "them, or leave every missing file of this import out: the files not found are "
                  "listed when the import ends.")
            .arg(fileName),
        QMessageBox::NoButton);
    // Not modal, and neither is the folder dialog it opens: while they are up, the program
    // answers, and the import can be cancelled.
    box->setWindowModality(Qt::NonModal);
    QPushButton* search = box->addButton(translate("Common", "TXT_SearchFolder", "Search a Folder..."),
                                         QMessageBox::AcceptRole);
    QPushButton* leaveOut = box->addButton(
        translate("Common", "TXT_LeaveOutMissing", "Leave Out Missing Files"), QMessageBox::RejectRole);
    box->setDefaultButton(search);
    box->setEscapeButton(leaveOut);
    // The box stays, hidden, while its folder dialog is up, so that closing the question closes
    // both.
    const auto answered = [box, answer = std::move(answer)](const QString& folder) {
        // This function object lives in a connection of the box or of its child dialog, so the box
        // goes by deleteLater: deleting it here would destroy the code's own captures while they
        // are in use.
        answer(folder);
        box->deleteLater();
    };
    // Buttons added with their own text have no standard result code, hence the comparison with
    // clickedButton(). The file name is captured by copy, as the caller's string may be gone by
    // the time of the click.
    QObject::connect(box, &QMessageBox::finished, box, [box, search, fileName, answered] {
        if (box->clickedButton() == search) {
            askForMissingFileFolder(box, fileName, answered);
        } else {
            answered(QString());
        }
    });
    box->show();
    return box;
}

} // namespace quorin::dusk

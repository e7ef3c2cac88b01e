/*
 * A modal list of shared profiles from the server. Each show clears any earlier download and
 * fetches the list filtered by the search text, and ProfileIds_ keeps the server id for each grid
 * row. A download of the selected row is laid over `current`; when it succeeds it is kept in
 * downloaded_ and the dialog accepts. requesting_ lets only one server call run at a time.
 */
#include "remote/ui/TF_DownloadRemote.h"

#include <QHeaderView>
#include <QKeyEvent>

#include "remote/ExchangeTexts.h"
#include "ui_TF_DownloadRemote.h"

namespace rivo::ui {

TF_DownloadRemote::TF_DownloadRemote(util::ServerAccess server, util::Prompter& prompter,
                                     const analysis::TProtocol& current, QWidget* parent)
    : QDialog(parent),
      ui_(std::make_unique<Ui::TF_DownloadRemote>()),
      server_(std::move(server)),
      prompter_(prompter),
      current_(current) {
    ui_->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* header = ui_->StringGrid1->horizontalHeader();
    // Column 0 takes the spare width, and the other two fit their contents.
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    header->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    ui_->StringGrid1->verticalHeader()->hide();
    connect(ui_->Bt_Search, &QPushButton::clicked, this, [this] { Bt_SearchClick(); });
    connect(ui_->Ed_Search, &QLineEdit::returnPressed, this, [this] { Bt_SearchClick(); });
    connect(ui_->Bt_Download, &QPushButton::clicked, this, [this] { Bt_DownloadClick(); });
    connect(ui_->StringGrid1, &QTableWidget::cellDoubleClicked, this, [this] { Bt_DownloadClick(); });
    connect(ui_->Button3, &QPushButton::clicked, this, &QDialog::reject);
    // A placeholder row is shown until the first list arrives, and downloading stays disabled
    // until then.
    showRows({});
    ui_->Bt_Download->setEnabled(false);
}

TF_DownloadRemote::~TF_DownloadRemote() = default;

void TF_DownloadRemote::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A result from an earlier showing must not be read as this one's.
    downloaded_.reset();
    ShowList();
}

void TF_DownloadRemote::showRows(const std::vector<remote::ListRow>& rows) {
    auto* grid = ui_->StringGrid1;
    // clearContents drops the items but keeps the header labels.
    grid->clearContents();
    // Without a profile the grid keeps one empty row under its header.
    grid->setRowCount(rows.empty() ? 1 : static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r)
        for (int c = 0; c < 3; ++c)
            grid->setItem(r, c, new QTableWidgetItem(QString::fromStdString(rows[r].columns[c])));
    // Row 0 is selected, so Herunterladen acts on the first profile without a click.
    grid->setCurrentCell(0, 0);
}

void TF_DownloadRemote::ShowList() {
    // A call made while a request is still running returns at once.
    if (requesting_) return;
    requesting_ = true;
    auto list = remote::fetchProfileList(server_, prompter_, ui_->Ed_Search->text().toStdString());
    requesting_ = false;
    // A failed request leaves the list as it was.
    if (!list) return;
    // The ids are rebuilt together with the rows, so row r maps to ProfileIds_[r].
    ProfileIds_.clear();
    // notFound leaves the grid with its empty placeholder row and no ids.
    if (list->notFound) {
        showRows({});
        ui_->Bt_Download->setEnabled(false);
        return;
    }
    for (const auto& r : list->rows) ProfileIds_.push_back(r.id);
    showRows(list->rows);
    ui_->Bt_Download->setEnabled(true);
}

void TF_DownloadRemote::Bt_DownloadClick() {
    if (requesting_) return;
    int row = ui_->StringGrid1->currentRow();
    QTableWidgetItem* first = row >= 0 ? ui_->StringGrid1->item(row, 0) : nullptr;
    // Nothing happens for the empty placeholder row, for no selection, or for a row beyond the
    // ids.
    if (!first || first->text().isEmpty() || row >= static_cast<int>(ProfileIds_.size())) return;
    requesting_ = true;
    auto profile = remote::fetchProfile(server_, prompter_, ProfileIds_[static_cast<std::size_t>(row)], current_);
    requesting_ = false;
    // A failed fetch keeps the dialog open for another choice.
    if (!profile) return;
    downloaded_ = std::move(profile);
    accept();
}

void TF_DownloadRemote::keyPressEvent(QKeyEvent* event) {
    // Without a help opener, F1 goes to the default handling.
    if (event->key() == Qt::Key_F1 && openHelp_) {
        openHelp_(remote::exchange_help::kDownloadTopic);
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace rivo::ui

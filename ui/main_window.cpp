/*
 * Carries out the main window's commands: editing the file list, keeping options and choices
 * across sessions, and converting or previewing the listed files. Each connected handler runs
 * inside Guarded, so what it throws is given to the error display. A run builds its Conversion
 * from the checked page plus the options page's variants and dictionary. It then calls
 * RunConversion on a worker thread while a local event loop keeps the window live. Progress comes
 * back through queued calls that read a mutex-guarded record. running_, stopRun_ and
 * closeAfterRun_ tie the run to Escape and to closing, which waits until the run has ended.
 */
#include "ui/main_window.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <cstdint>
#include <exception>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "base/error.h"
#include "conversion/chinese/user_conversion.h"
#include "conversion/detect/display_name.h"
#include "conversion/pipeline/dictionary_fit.h"
#include "conversion/pipeline/run.h"
#include "filelist/non_text_file.h"
#include "ui/application_title.h"
#include "ui/bundled_pages.h"
#include "ui/click_label.h"
#include "ui/dialogs.h"
#include "ui/error_display.h"
#include "ui/file_list_box.h"
#include "ui/file_list_model.h"
#include "ui/folder_import.h"
#include "ui/option_check_box.h"
#include "ui/saved_options.h"

namespace orvela {

TForm1* Form1 = nullptr;

namespace {

const char kOptionText[] =
    "Big5 编码的网页文件更改为GB2312编码；或GB2312 编码的网页文件改为 "
    "Big5编码时，同步修改网页文件的charset 中字符编码标签";

const char kConfirmText[] =
    "为防止可能的意外，在转换文件编码之前请务必对您的原文件进行备份！\n"
    "\n"
    "如果您还没有对原文件进行备份，请点击“取消”按钮，\n"
    "先对原文件进行备份后，再使用本软件进行处理。";

// The busy cursor for the time of a run; back to the default also when the run
// ends with an error, before the error display shows it.
class BusyCursor {
 public:
  BusyCursor() { Dialogs().SetBusyCursor(true); }
  ~BusyCursor() { Dialogs().SetBusyCursor(false); }
  // Not copyable: a copy's destructor would reset the cursor a second time.
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace

FileList& TForm1::Files() {
  return ListModel->List();
}

void TForm1::ConnectHandlers() {
  // Every handler runs under the error display.
  auto on = [this](auto* sender, auto signal, void (TForm1::*handler)()) {
    // Each connection's lambda keeps its own copy of the member pointer; the inner lambda refers
    // to that copy and to this.
    connect(sender, signal, this, [this, handler] { Guarded([&] { (this->*handler)(); }); });
  };
  on(X1, &QAction::triggered, &TForm1::X1Click);
  on(BtnOpenFolder, &QToolButton::clicked, &TForm1::BtnOpenFolderClick);
  on(BtnAddFile, &QToolButton::clicked, &TForm1::BtnAddFileClick);
  on(BtnUp, &QToolButton::clicked, &TForm1::BtnUpClick);
  on(BtnDown, &QToolButton::clicked, &TForm1::BtnDownClick);
  on(BtnDelete, &QToolButton::clicked, &TForm1::BtnDeleteClick);
  on(BtnDeleteAll, &QToolButton::clicked, &TForm1::BtnDeleteAllClick);
  on(ToolButton1, &QToolButton::clicked, &TForm1::ToolButton1Click);
  on(BtnExit, &QToolButton::clicked, &TForm1::BtnExitClick);
  on(BtnSc2Tc, &QPushButton::clicked, &TForm1::BtnSc2TcClick);
  on(BtnUtf8Convert, &QPushButton::clicked, &TForm1::BtnUtf8ConvertClick);
  on(BtnPreview, &QPushButton::clicked, &TForm1::BtnPreviewClick);
  on(BtnUtf8Preview, &QPushButton::clicked, &TForm1::BtnUtf8PreviewClick);
  on(lblHome, &TClickLabel::Clicked, &TForm1::lblHomeClick);
  on(BtnChooseDictionary, &QPushButton::clicked, &TForm1::BtnChooseDictionaryClick);
  on(BtnNoDictionary, &QPushButton::clicked, &TForm1::BtnNoDictionaryClick);
  // Picking in a box of the page's own conversion chooses that conversion.
  for (QComboBox* box : {CbAnySource, CbAnyTarget, CbAnyChinese})
    connect(box, &QComboBox::activated, RbAnyEncoding, [this] { RbAnyEncoding->setChecked(true); });
  on(ListBox1, &TFileListBox::DoubleClicked, &TForm1::ListBox1DblClick);
  // The modifiers are passed on, but ListBox1KeyDown acts only on the key.
  connect(ListBox1, &TFileListBox::KeyDown, this, [this](int key, Qt::KeyboardModifiers shift) {
    Guarded([&] { ListBox1KeyDown(key, shift); });
  });
  connect(
      ListBox1, &TFileListBox::FilesDropped, this,
      [this](const std::vector<std::string>& names) { Guarded([&] { AddDroppedFiles(names); }); });
}

void TForm1::FormCreate() {
  setWindowTitle(ApplicationTitle());
  lblVersion->setText(ApplicationTitle() + QStringLiteral(" 1.62 版"));
  lblChkAlterTag->setText(QString::fromUtf8(kOptionText));
  // Each box is set from its saved value before toggled is connected, so loading does not save the
  // value back.
  for (auto [box, option] : {std::pair{ChkByChar, SavedOption::kByCharacter},
                             std::pair{ChkCheckEncoding, SavedOption::kCheckEncoding},
                             std::pair{ChkKeepTime, SavedOption::kKeepTime}}) {
    box->setChecked(LoadOption(option));
    connect(box, &QCheckBox::toggled, this, [option](bool on) { SaveOption(option, on); });
  }
  KeepAnyEncodingChoices();
  KeepChineseOptions();
  // Only the list box takes dropped files.
  ListBox1->setAcceptDrops(true);
  ListBox1->viewport()->setAcceptDrops(true);
}

// Each box of the page's own conversion starts as it was left; a name no item has any more
// leaves the box at its default.
void TForm1::KeepAnyEncodingChoices() {
  for (auto [box, choice] : {std::pair{CbAnySource, SavedChoice::kAnySource},
                             std::pair{CbAnyTarget, SavedChoice::kAnyTarget},
                             std::pair{CbAnyChinese, SavedChoice::kAnyChinese}}) {
    // findData gives -1 when no item carries the saved name; the box then keeps the item it was
    // built with. Loading comes before connect, so it saves nothing.
    if (const int item = box->findData(LoadChoice(choice)); item >= 0) box->setCurrentIndex(item);
    connect(box, &QComboBox::currentIndexChanged, this,
            [box, choice] { SaveChoice(choice, box->currentData().toString()); });
  }
}

// Each direction's configuration and the dictionary start as they were left; a name no item
// has any more leaves the box at its direction's default.
void TForm1::KeepChineseOptions() {
  for (auto [box, choice] : {std::pair{CbToTraditional, SavedChoice::kToTraditional},
                             std::pair{CbToSimplified, SavedChoice::kToSimplified}}) {
    if (const int item = box->findData(LoadChoice(choice)); item >= 0) box->setCurrentIndex(item);
    connect(box, &QComboBox::currentIndexChanged, this,
            [box, choice] { SaveChoice(choice, box->currentData().toString()); });
  }
  // Restores the dictionary saved last time; ShowDictionary also stores it in dictionaryFile_.
  ShowDictionary(LoadDictionaryFile());
}

void TForm1::ShowDictionary(std::string path) {
  dictionaryFile_ = std::move(path);
  const QString shown = QFile::decodeName(dictionaryFile_.c_str());
  // Only the part after the last '/' is shown, elided in the middle to the label's current width:
  // "/d/words.txt" shows "words.txt". With no '/', lastIndexOf gives -1 and the whole name is
  // shown. The tooltip always holds the full path.
  lblDictionaryName->setText(dictionaryFile_.empty()
                                 ? QStringLiteral("（不用）")
                                 : lblDictionaryName->fontMetrics().elidedText(
                                       shown.mid(shown.lastIndexOf('/') + 1), Qt::ElideMiddle,
                                       lblDictionaryName->width()));
  lblDictionaryName->setToolTip(shown);
  BtnNoDictionary->setEnabled(!dictionaryFile_.empty());
}

void TForm1::BtnChooseDictionaryClick() {
  // Keeps everything through the last '/': "/d/x.txt" gives "/d/". With no '/', rfind gives npos,
  // npos + 1 wraps to 0 and the folder is empty.
  const std::string folder = dictionaryFile_.substr(0, dictionaryFile_.rfind('/') + 1);
  std::optional<std::string> path = Dialogs().ChooseFileToOpen(this, folder);
  if (!path) return;
  // Saved before ShowDictionary, which takes the string by move.
  SaveDictionaryFile(*path);
  ShowDictionary(std::move(*path));
}

void TForm1::BtnNoDictionaryClick() {
  SaveDictionaryFile({});
  ShowDictionary({});
}

namespace {
const ChineseConversion* ChosenVariant(const QComboBox* box) {
  return VariantNamed(box->currentData().toString().toStdString());
}
}  // namespace

ChineseVariants TForm1::ChosenVariants() const {
  return {ChosenVariant(CbToTraditional), ChosenVariant(CbToSimplified)};
}

Conversion TForm1::WithChineseOptions(Conversion conversion) const {
  // The dictionary below is laid over conversion.chinese as WithVariants left it.
  conversion = WithVariants(conversion, ChosenVariants());
  // By character the tables map each character whatever a dictionary says.
  if (conversion.chinese && !dictionaryFile_.empty() && !ChkByChar->isChecked())
    conversion.chinese = &WithUserDictionary(*conversion.chinese, {dictionaryFile_});
  // ConvertListedFiles calls this before asking for confirmation, so an unusable dictionary stops
  // the command before anything runs.
  if (std::optional<std::string> misfit = DictionaryMisfit(conversion)) throw Error(*misfit);
  return conversion;
}

void TForm1::closeEvent(QCloseEvent* event) {
  // The close goes ahead only when FormClose gets to its end.
  event->ignore();
  if (running_) {
    // The file being written is finished first; the run's handler then closes the window.
    closeAfterRun_ = true;
    stopRun_ = true;
    return;
  }
  Guarded([&] { FormClose(event); });
}

void TForm1::keyPressEvent(QKeyEvent* event) {
  // During a run, Escape only raises the flag the worker reads through RunOptions::stop; the key
  // is not passed on.
  if (running_ && event->key() == Qt::Key_Escape) {
    stopRun_ = true;
    return;
  }
  QMainWindow::keyPressEvent(event);
}

void TForm1::SetRunning(bool running) {
  // Closing and Escape still work through running_. Disabling PageControl2 also disables every 转换
  // and 预览 button on its pages.
  running_ = running;
  // Every command but closing waits for the run to end.
  for (QWidget* w :
       std::initializer_list<QWidget*>{ListBox1, PageControl2, BtnOpenFolder, BtnAddFile, BtnUp,
                                       BtnDown, BtnDelete, BtnDeleteAll, ToolButton1})
    w->setEnabled(!running);
  if (!running) {
    StatusPanel1->clear();
    StatusPanel2->clear();
  }
}

void TForm1::FormClose(QCloseEvent* event) {
  // The file type list is saved before the close is accepted; if saving throws, Guarded shows the
  // error and the window stays open.
  SaveFileTypeList();
  event->accept();
}

void TForm1::BtnExitClick() {
  close();
}
void TForm1::X1Click() {
  close();
}
void TForm1::lblHomeClick() {
  OpenBundledPage(BundledPage::Home);
}
void TForm1::ToolButton1Click() {
  OpenBundledPage(BundledPage::Encodings);
}

void TForm1::BtnOpenFolderClick() {
  // ImportFolder hands each path it finds to the callback, which skips paths already listed.
  ImportFolder([this](const std::string& path) { ListModel->AddUnlessPresent(path); });
}

void TForm1::BtnAddFileClick() {
  std::optional<std::string> path = Dialogs().ChooseFileToOpen(this, LoadOpenFolder());
  if (!path) return;
  // The next opening starts where this file was found.
  SaveOpenFolder(path->substr(0, path->rfind('/') + 1));
  ListModel->AddUnlessPresent(std::move(*path));
}

void TForm1::BtnUpClick() {
  ListModel->MoveUp();
  ListBox1->ShowListSelection();
}

void TForm1::BtnDownClick() {
  ListModel->MoveDown();
  ListBox1->ShowListSelection();
}

void TForm1::BtnDeleteClick() {
  ListModel->RemoveSelected();
  ListBox1->ShowListSelection();
}

void TForm1::BtnDeleteAllClick() {
  ListModel->Clear();
}

void TForm1::ListBox1KeyDown(int key, Qt::KeyboardModifiers) {
  if (key == Qt::Key_Delete) BtnDeleteClick();
}

void TForm1::ListBox1DblClick() {
  // Asks about the list's current file, by its display name, before opening it.
  const std::string path = Files().Path(Files().Current());
  const QString question = QStringLiteral("要打开文件“") +
                           QString::fromStdString(DisplayName(path)) + QStringLiteral("”吗？");
  if (Dialogs().AskYesNo(this, question, ApplicationTitle())) OpenOrSay(this, path);
}

// Names that IsNonTextFile flags are skipped. A name already listed, or dropped twice, is appended
// again.
void TForm1::AddDroppedFiles(const std::vector<std::string>& names) {
  // In the drop's order, without the add-unless-present test.
  for (const std::string& name : names)
    if (!IsNonTextFile(name)) ListModel->Append(name);
}

std::optional<ConversionMode> TForm1::CheckedModeOn(ModePage page) const {
  // The first checked button in ModesOn order decides the mode. With none checked the result is
  // nullopt, and the convert handlers then do nothing.
  for (ConversionMode mode : ModesOn(page))
    if (ModeButton(mode)->isChecked()) return mode;
  return std::nullopt;
}

std::optional<ConversionMode> TForm1::ChosenMode() const {
  return CheckedModeOn(ModePage::kChinese);
}

std::optional<ConversionMode> TForm1::ChosenUtf8Mode() const {
  return CheckedModeOn(ModePage::kUtf8);
}

namespace {
std::optional<Conversion> ConversionOf(std::optional<ConversionMode> mode) {
  if (!mode) return std::nullopt;
  // Only the Conversion part of the mode's row is copied into the result.
  return static_cast<const Conversion&>(RowOf(*mode));
}

// The encoding whose declared name a box's current item holds; nullptr for 自动检测.
const Encoding* ChosenEncoding(const QComboBox* box) {
  const std::string name = box->currentData().toString().toStdString();
  // Linear search by declared name. The 自动检测 item's data, "auto", matches no encoding's declared
  // name, so it gives nullptr.
  for (const Encoding* encoding : Encodings())
    if (encoding->declaredName == name) return encoding;
  return nullptr;
}
}  // namespace

Conversion TForm1::AnyEncodingConversion() const {
  // The 繁简不转换 item's data, "none", matches no step's config, so chinese stays nullptr. If several
  // steps matched, the last would win.
  const std::string config = CbAnyChinese->currentData().toString().toStdString();
  const ChineseConversion* chinese = nullptr;  // 繁简不转换
  for (const ChineseConversion* step : kChineseConversions)
    if (step->config == config) chinese = step;
  return Composed(ChosenEncoding(CbAnySource), chinese, *ChosenEncoding(CbAnyTarget));
}

std::optional<Conversion> TForm1::ChosenUtf8Conversion() const {
  // When the any-encoding button is checked, it decides over any mode button on the page.
  if (RbAnyEncoding->isChecked()) return AnyEncodingConversion();
  return ConversionOf(ChosenUtf8Mode());
}

void TForm1::BtnSc2TcClick() {
  ConvertListedFiles(ConversionOf(ChosenMode()), RunKind::kConvert);
}

void TForm1::BtnUtf8ConvertClick() {
  ConvertListedFiles(ChosenUtf8Conversion(), RunKind::kConvert);
}

void TForm1::BtnPreviewClick() {
  ConvertListedFiles(ConversionOf(ChosenMode()), RunKind::kPreview);
}

void TForm1::BtnUtf8PreviewClick() {
  ConvertListedFiles(ChosenUtf8Conversion(), RunKind::kPreview);
}

void TForm1::ConvertListedFiles(const std::optional<Conversion>& chosen, RunKind kind) {
  // Does nothing when no mode is chosen or the list is empty; no dialog is shown.
  if (!chosen || Files().Count() == 0) return;
  // A dictionary that cannot be used is said before anything else, and nothing is converted.
  const Conversion conversion = WithChineseOptions(*chosen);
  const bool preview = kind == RunKind::kPreview;
  // A preview writes nothing: the reminder to back up first is for the real run.
  if (!preview && !Dialogs().AskOkCancel(this, QString::fromUtf8(kConfirmText),
                                         QStringLiteral("确定要进行编码转换吗？")))
    return;
  // The paths are copied up front, so the worker thread never touches the list model.
  std::vector<std::string> paths;
  paths.reserve(static_cast<std::size_t>(Files().Count()));
  for (long i = 0; i < Files().Count(); ++i) paths.push_back(Files().Path(i));

  // The latest progress, shown when the event loop gets to it; one update waits at a time.
  struct Shared {
    std::mutex mutex;
    RunProgress latest;
    bool queued = false;
    bool over = false;  // an update that comes after the run shows nothing
  };
  auto shared = std::make_shared<Shared>();
  const QString doing = preview ? QStringLiteral("正在预览") : QStringLiteral("正在转换");
  auto show = [this, shared, doing] {
    RunProgress p;
    {
      std::lock_guard lock(shared->mutex);
      p = shared->latest;
      // queued is cleared under the lock, so a progress report that arrives after this read posts
      // a fresh update.
      shared->queued = false;
    }
    // over is set only after the worker is joined, so a late update leaves the panels that
    // SetRunning(false) cleared empty.
    if (shared->over) return;
    // p.file counts from 0: file 0 of 3 reads "正在转换 1/3：name".
    StatusPanel1->setText(QStringLiteral("%1 %2/%3：%4")
                              .arg(doing)
                              .arg(p.file + 1)
                              .arg(p.files)
                              .arg(QString::fromStdString(DisplayName(p.path))));
    // A total of 0 bytes counts as 100%; 50 of 200 bytes gives 25. The min caps any excess at 100.
    const std::uint64_t percent = p.bytesTotal ? p.bytesDone * 100 / p.bytesTotal : 100;
    StatusPanel2->setText(QStringLiteral("%1%").arg(std::min<std::uint64_t>(percent, 100)));
  };
  RunOptions options{
      .alterCharsetTag = ChkAlterTag->IsOn(),
      .mapping = ChkByChar->isChecked() ? CharMapping::kByCharacter : CharMapping::kPhrases,
      .checkEncoding = ChkCheckEncoding->isChecked(),
      .progress =
          [this, shared, show](const RunProgress& p) {
            bool post;
            {
              std::lock_guard lock(shared->mutex);
              shared->latest = p;
              // Only a report that finds no update waiting posts one. Later reports just replace
              // latest until show runs, so at most one plain update waits in the event queue.
              post = !shared->queued;
              shared->queued = true;
            }
            // The blocking call makes the worker wait until the event thread has shown the file
            // and emitted RunFileStarted. It is only made from the worker thread; a blocking
            // queued call from the event thread would never return.
            if (p.fileStarts) {
              // The window shows each file before it is read, so that a stop asked for on
              // seeing it ends the run once that file is done.
              QMetaObject::invokeMethod(
                  this,
                  [this, show, k = static_cast<int>(p.file) + 1, n = static_cast<int>(p.files)] {
                    show();
                    emit RunFileStarted(k, n);
                  },
                  Qt::BlockingQueuedConnection);
            } else if (post) {
              QMetaObject::invokeMethod(this, show, Qt::QueuedConnection);
            }
          },
      .stop = &stopRun_,
      .dryRun = preview,
      .keepTime = ChkKeepTime->isChecked()};

  // Set before the run and reset on every exit from here, including a rethrow.
  BusyCursor busy;
  // Both flags are reset for each run, so a stop or close from an earlier run does not carry over.
  stopRun_ = false;
  closeAfterRun_ = false;
  SetRunning(true);
  RunReport report;
  std::exception_ptr failure;
  QEventLoop loop;
  // The run goes on off the event thread; the window keeps drawing and answering meanwhile.
  std::thread worker([&] {
    try {
      report = RunConversion(paths, conversion, options);
    } catch (...) {
      failure = std::current_exception();
    }
    // Posted whether the run succeeded or threw, so loop.exec() always returns. Being queued, quit
    // takes effect once the loop is running.
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  loop.exec();
  worker.join();
  // Set before SetRunning(false) clears the panels, so no pending show writes over them.
  shared->over = true;
  SetRunning(false);
  // The window closes before a failure is rethrown, so Guarded still shows the error; no report is
  // shown.
  if (closeAfterRun_) {
    close();
    if (failure) std::rethrow_exception(failure);
    return;
  }
  if (failure) std::rethrow_exception(failure);
  std::string summary = CompletionSummary(report);
  // A Chinese step adds its note on its own line after the summary.
  if (conversion.chinese) summary += "\n" + ChineseStepNote(*conversion.chinese);
  Dialogs().ShowReport(this, QString::fromStdString(summary),
                       QString::fromStdString(CompletionDetails(report, true)), ApplicationTitle());
}

}  // namespace orvela

// The main window on the offscreen platform, with dialog answers scripted.
#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QWindow>
#include <QtTest>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <tuple>

#include <fcntl.h>
#include <sys/stat.h>

#include "base/safe_rewrite.h"
#include "conversion/chinese/chinese_variants.h"
#include "conversion/pipeline/mode_steps.h"
#include "filelist/file_list.h"
#include "scripted_dialogs.h"
#include "ui/click_label.h"
#include "ui/file_list_box.h"
#include "ui/folder_dialog.h"
#include "ui/folder_import.h"
#include "ui/local_file_url.h"
#include "ui/main_window.h"
#include "ui/option_check_box.h"
#include "ui/saved_options.h"
#include "ui/type_list_place.h"

using orvela::DialogHost;
using orvela::TForm1;
using orvela::test::ScriptedDialogs;

namespace {

// Every Chinese caption, message and file name in these tests goes through U, so each comparison
// is made against the UTF-8 text of the source and not against whatever the local 8-bit codec
// would make of those bytes.
QString U(const char* text) {
  return QString::fromUtf8(text);
}

// The line a run's report gives its simplified/traditional step, with the default choices.
const QString kS2twNote = QString::fromUtf8("\n繁简转换：台湾正体（s2tw）");
// Chosen between this note and kS2twNote by the step's toTraditional flag in
// convertRunsTheCheckedModeInListOrder; a mode whose row has no simplified/traditional step gets
// neither note at the end of its report.
const QString kTw2sNote = QString::fromUtf8("\n繁简转换：从台湾正体（tw2s）");

// Reads the whole file in binary, so CR LF and odd bytes come back untouched; a file that does not
// exist reads as the empty string, because no characters reach the output stream.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The temporary stream truncates the file, writes the bytes without newline translation and is
// closed at the end of this statement, so the file is complete before the caller lists, converts
// or reads it.
void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Reads the paths from the file list behind the model, not from the view, so the checks that use
// it see what a conversion run would take, in list order.
QStringList ListedPaths(TForm1& form) {
  QStringList paths;
  for (long i = 0; i < form.Files().Count(); ++i)
    paths << QString::fromStdString(form.Files().Path(i));
  return paths;
}

// Rows come from the view's selection model, not from the list's flags; selectedRows returns them
// in selection order, so they are sorted to compare against ascending lists.
QList<int> ViewSelectedRows(TForm1& form) {
  QList<int> rows;
  for (const QModelIndex& index : form.ListBox1->selectionModel()->selectedRows())
    rows << index.row();
  std::sort(rows.begin(), rows.end());
  return rows;
}

// Drops the paths on the list as a drag source offering `actions` would, with the
// keys held that choose among them; the action the list answered, or none if refused.
std::optional<Qt::DropAction> Drop(TForm1& form, const QStringList& localPaths,
                                   Qt::DropActions actions = Qt::CopyAction,
                                   Qt::KeyboardModifiers keys = Qt::NoModifier) {
  // The MIME data lives on this stack frame, so it outlives both events sent below.
  QMimeData mime;
  QList<QUrl> urls;
  for (const QString& p : localPaths) urls << QUrl::fromLocalFile(p);
  mime.setUrls(urls);
  // Item views take drag and drop events on their viewport, so the events go there and not to
  // ListBox1 itself.
  QWidget* target = form.ListBox1->viewport();
  const QPointF at(10, 10);
  // The enter event comes first, as in a real drag, so whatever the list decides on entering is in
  // place when the drop arrives at the same point with the same actions and keys.
  QDragEnterEvent enter(at.toPoint(), actions, &mime, Qt::LeftButton, keys);
  QApplication::sendEvent(target, &enter);
  QDropEvent drop(at, actions, &mime, Qt::LeftButton, keys);
  QApplication::sendEvent(target, &drop);
  // A refused drop gives nullopt; otherwise the caller gets the action the list set on the event,
  // which aDropIsAlwaysACopy expects to be CopyAction whatever the source offered.
  if (!drop.isAccepted()) return std::nullopt;
  return drop.dropAction();
}

// Closes the window by the tool button (0), the menu (1) or the frame (2): the window
// system's close request reaches the window, not the widget.
void CloseBy(TForm1& form, int way) {
  // Each branch is a separate if, so an out-of-range way closes nothing.
  if (way == 0) QTest::mouseClick(form.BtnExit, Qt::LeftButton);
  if (way == 1) form.X1->trigger();
  if (way == 2) {
    QCloseEvent request;
    QApplication::sendEvent(form.windowHandle(), &request);
  }
}

// Selects the given rows in the view, as clicks would.
void SelectRows(TForm1& form, std::initializer_list<int> rows) {
  // The old selection is cleared first, so only the given rows are selected; selecting through the
  // view's model rather than through Files().SetSelected makes the buttons take the selection from
  // the view, as they must after real clicks.
  auto* selection = form.ListBox1->selectionModel();
  selection->clearSelection();
  for (int row : rows) selection->select(form.ListModel->index(row), QItemSelectionModel::Select);
}

// The radio button that chooses a mode and the 转换 button of its page.
std::pair<QRadioButton*, QPushButton*> ModeControls(TForm1& f, orvela::ConversionMode mode) {
  using M = orvela::ConversionMode;
  // One row per radio mode: the first six sit on the conversion page and share BtnSc2Tc, the last
  // six on the UTF-8 page and share BtnUtf8Convert; the UTF-8 page's own conversion row has no
  // mode here.
  const std::tuple<M, QRadioButton*, QPushButton*> table[] = {
      {M::RbGB2GBK, f.RbGB2GBK, f.BtnSc2Tc},
      {M::RbGBK2GB, f.RbGBK2GB, f.BtnSc2Tc},
      {M::RbGB2Big5, f.RbGB2Big5, f.BtnSc2Tc},
      {M::RbBig52GB, f.RbBig52GB, f.BtnSc2Tc},
      {M::RbBig52GBK, f.RbBig52GBK, f.BtnSc2Tc},
      {M::RbGBK2Big5, f.RbGBK2Big5, f.BtnSc2Tc},
      {M::RbGB2Utf8, f.RbGB2Utf8, f.BtnUtf8Convert},
      {M::RbBig52Utf8, f.RbBig52Utf8, f.BtnUtf8Convert},
      {M::RbUtf82GB, f.RbUtf82GB, f.BtnUtf8Convert},
      {M::RbUtf82Big5, f.RbUtf82Big5, f.BtnUtf8Convert},
      {M::RbUtf8Sc2Tc, f.RbUtf8Sc2Tc, f.BtnUtf8Convert},
      {M::RbUtf8Tc2Sc, f.RbUtf8Tc2Sc, f.BtnUtf8Convert}};
  for (const auto& [m, radio, button] : table)
    if (m == mode) return {radio, button};
  // A mode missing from the table yields two null pointers, which the callers would dereference.
  return {};
}

// The 预览 button of the page whose 转换 button is given.
QPushButton* PreviewBeside(TForm1& f, const QPushButton* convert) {
  // Any button other than BtnSc2Tc, including a null one, yields the UTF-8 page's preview button.
  return convert == f.BtnSc2Tc ? f.BtnPreview : f.BtnUtf8Preview;
}

// The widget Tab goes to from this one: the next in the focus chain that takes focus by Tab.
QWidget* NextByTab(const QWidget* widget) {
  // The walk stops on coming back to the widget itself, so if nothing else in the chain takes Tab
  // focus the widget is returned instead of looping for ever.
  QWidget* next = widget->nextInFocusChain();
  while (next != widget && !(next->focusPolicy() & Qt::TabFocus)) next = next->nextInFocusChain();
  return next;
}

// A page's widgets apart from one another: each lies within the page and no two overlap.
void ShowsEachWidgetApart(QWidget* page) {
  // Only direct children are compared, so a container's own inner widgets are never tested against
  // the container that holds them.
  const QList<QWidget*> widgets = page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  for (qsizetype i = 0; i < widgets.size(); ++i) {
    const QWidget* w = widgets[i];
    const auto* button = qobject_cast<const QAbstractButton*>(w);
    // The class name and, for a button, its caption label a failure, so a broken layout names the
    // widget that broke it.
    const QString name = w->metaObject()->className() + U(" ") + (button ? button->text() : "");
    // Direct children have their geometry in the page's coordinates, so this is a plain rectangle
    // containment.
    QVERIFY2(page->rect().contains(w->geometry()), qPrintable(name));
    // Starting j at i + 1 compares each pair once; with five widgets that is ten comparisons.
    for (qsizetype j = i + 1; j < widgets.size(); ++j)
      QVERIFY2(!w->geometry().intersects(widgets[j]->geometry()), qPrintable(name));
  }
}

// A button's caption is shown whole: a push button, of fixed size, holds its text with room to
// spare; any other button is as wide as it asks to be.
bool ShowsCaptionWhole(const QAbstractButton* button) {
  // A push button needs its text's advance plus 16 pixels of margin; for example a 72-pixel-wide
  // button passes with text up to 56 pixels wide.
  if (qobject_cast<const QPushButton*>(button))
    return button->fontMetrics().horizontalAdvance(button->text()) + 16 <= button->width();
  // Check boxes and radio buttons carry an indicator and spacing besides the text, so their own
  // size hint is the measure instead of the text width.
  return button->sizeHint().width() <= button->width();
}

// Picks a box's item from the keyboard, as a person would: Home, then Down to it.
void Pick(QComboBox* box, const QString& text) {
  // findText returns -1 for an item the box lacks; the failed check then returns from Pick alone,
  // recording the failure for the running test.
  const int item = box->findText(text);
  QVERIFY2(item >= 0, qPrintable(text));
  QTest::keyClick(box, Qt::Key_Home);
  // Home goes to item 0 and each Down moves one item, so the box changes through the keyboard as a
  // user's choice would, and the form reacts to that rather than to a programmatic index change.
  for (int i = 0; i < item; ++i) QTest::keyClick(box, Qt::Key_Down);
  QCOMPARE(box->currentText(), text);
}

// Item texts in box order, so a comparison also checks the order in which choices are offered.
QStringList Items(const QComboBox* box) {
  QStringList items;
  for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
  return items;
}

// What changes when a file is written: a new file renamed over it has another inode, one
// rewritten in place another modification time.
std::tuple<ino_t, time_t, long> WriteStamp(const std::string& path) {
  // A failed stat leaves the structure zeroed, so a missing file stamps as (0, 0, 0) each time and
  // compares equal across calls.
  struct stat st {};
  ::stat(path.c_str(), &st);
  // The nanoseconds count too: two writes within the same second would otherwise share a stamp and
  // look unwritten.
  return {st.st_ino, st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
}

// 简体中文的编码转换，是一件要小心的事情。 in GBK; its traditional form in Big5. Long enough
// for detection to tell them apart.
const std::string kGbkSentence =
    "\xBC\xF2\xCC\xE5\xD6\xD0\xCE\xC4\xB5\xC4\xB1\xE0\xC2\xEB\xD7\xAA\xBB\xBB\xA3\xAC\xCA\xC7"
    "\xD2\xBB\xBC\xFE\xD2\xAA\xD0\xA1\xD0\xC4\xB5\xC4\xCA\xC2\xC7\xE9\xA1\xA3";
const std::string kBig5Sentence =
    "\xC1\x63\xC5\xE9\xA4\xA4\xA4\xE5\xAA\xBA\xBD\x73\xBD\x58\xC2\xE0\xB4\xAB\xA1\x41\xAC\x4F"
    "\xA4\x40\xA5\xF3\xAD\x6E\xA4\x70\xA4\xDF\xAA\xBA\xA8\xC6\xB1\xA1\xA1\x43";

// Decides the page from the mode's row in the mode table, not from the radio's parent widget.
bool OnUtf8Page(orvela::ConversionMode mode) {
  return orvela::RowOf(mode).page == orvela::ModePage::kUtf8;
}

// The mode in the same place on the other conversion page.
orvela::ConversionMode OtherPagesMode(orvela::ConversionMode mode) {
  using orvela::ModePage;
  // Both pages' modes are taken in their table order; the mode's index on its own page picks the
  // mode at the same index on the other, so the one at index 2 on one page maps to the one at
  // index 2 on the other.
  const auto from = orvela::ModesOn(OnUtf8Page(mode) ? ModePage::kUtf8 : ModePage::kChinese);
  const auto to = orvela::ModesOn(OnUtf8Page(mode) ? ModePage::kChinese : ModePage::kUtf8);
  // The mode must be on its page's list: otherwise find returns end and the index equals the
  // list's size, past the end of the other list.
  return to[static_cast<std::size_t>(std::ranges::find(from, mode) - from.begin())];
}

}  // namespace

// init builds a new window, a scripted dialog host and a temporary folder for each test and
// cleanup tears them down; tests that construct further TForm1 objects in the same test read the
// option files the earlier window wrote there.
class MainWindowTest : public QObject {
  Q_OBJECT

 private:
  // The scripted host: tests queue its answers, chosen files and modal results, and read back the
  // boxes shown, the files opened and the cursor changes; the tests that use the real host put
  // this one back with SetDialogs.
  std::unique_ptr<ScriptedDialogs> dialogs_;
  std::unique_ptr<TForm1> form_;
  // The temporary folder holds the type list and options files, so each test starts without
  // either; resetting it removes the folder and its contents.
  std::unique_ptr<QTemporaryDir> dir_;

  // The name is encoded with the local 8-bit codec, the same bytes the file list stores and
  // compares paths by.
  std::string Temp(const char* name) const {
    return QFile::encodeName(dir_->filePath(QString::fromUtf8(name))).toStdString();
  }
  // One single-letter path per character, so Fill("ABCDE") lists "A" to "E" and any reordering is
  // read straight from ListedPaths.
  void Fill(const char* letters) {
    for (const char* c = letters; *c; ++c) form_->ListModel->Append(std::string(1, *c));
  }

 private slots:
  // The type list and options files are pointed into the new folder before the form is built,
  // because the form reads its saved choices at creation; the folder dialogs are then made with
  // the form as their parent.
  void init() {
    dir_ = std::make_unique<QTemporaryDir>();
    orvela::SetTypeListFileForTest(Temp("varu_ext.txt"));
    orvela::SetSavedOptionsFileForTest(QString::fromStdString(Temp("orvela.conf")));
    dialogs_ = std::make_unique<ScriptedDialogs>();
    form_ = std::make_unique<TForm1>();
    orvela::CreateFolderDialogs(form_.get());
    form_->show();
    // Waiting for exposure lets the layout settle, so geometry, visual rectangles and focus read
    // later are those of a shown window.
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
  }

  // The form goes first, then the host, and the write-failure and file overrides are cleared
  // before the folder they point into is removed, so nothing planned by one test reaches the next.
  void cleanup() {
    form_.reset();
    dialogs_.reset();
    orvela::FailWritesAfterForTesting(std::nullopt);
    orvela::SetTypeListFileForTest(std::nullopt);
    orvela::SetSavedOptionsFileForTest(std::nullopt);
    dir_.reset();
  }

  // A window built on an empty folder: no mode chosen on either page, the tag option in its third
  // state, and empty status panels.
  void freshStart() {
    TForm1& f = *form_;
    QCOMPARE(f.windowTitle(), U("Orvela"));
    QCOMPARE(f.size(), QSize(575, 543));
    QCOMPARE(f.PageControl2->currentWidget(), f.TabSheet6);
    QCOMPARE(f.Files().Count(), 0);
    QCOMPARE(f.ListModel->rowCount(), 0);
    QVERIFY(!f.ChosenMode());
    QVERIFY(!f.ChosenUtf8Mode());
    // The tag option starts partially checked and without text of its own; optionClickOrder shows
    // that this state counts as on.
    QCOMPARE(f.ChkAlterTag->checkState(), Qt::PartiallyChecked);
    QVERIFY(f.ChkAlterTag->text().isEmpty());
    QCOMPARE(f.lblVersion->text(), U("Orvela 1.62 版"));
    QCOMPARE(f.lblHome->text(), U("主页"));
    QVERIFY(f.lblEmail->text().startsWith(U("Email: ")));
    QCOMPARE(f.lblChkAlterTag->text(),
             U("Big5 编码的网页文件更改为GB2312编码；或GB2312 编码的网页文件改为 "
               "Big5编码时，同步修改网页文件的charset 中字符编码标签"));
    for (QLabel* panel : f.StatusBar1->findChildren<QLabel*>()) QVERIFY(panel->text().isEmpty());
    QCOMPARE(f.StatusBar1->currentMessage(), QString());
    QCOMPARE(f.ListBox1->selectionMode(), QAbstractItemView::ExtendedSelection);
    QVERIFY(f.ListBox1->acceptDrops());
    // Only the list takes drops; the window, the pages and the tool bar do not, so a drop
    // elsewhere lists nothing.
    QVERIFY(!f.acceptDrops() && !f.PageControl2->acceptDrops() && !f.ToolBar1->acceptDrops());
  }

  void menuToolBarAndPages() {
    TForm1& f = *form_;
    QCOMPARE(f.F1->title(), U("文件(&F)"));
    QCOMPARE(f.F1->actions().size(), 1);
    QCOMPARE(f.X1->text(), U("退出(&X)"));

    // Left to right: caption, hint; separators as empty rows.
    const std::pair<const char*, const char*> expected[] = {{"添加目录", "增加文件夹下所有文件"},
                                                            {"添加文件", "添加文件"},
                                                            {"", ""},
                                                            {"上移", "上移文件"},
                                                            {"下移", "下移文件"},
                                                            {"", ""},
                                                            {"移除", "删除一条"},
                                                            {"移除全部", "删除全部"},
                                                            {"", ""},
                                                            {"编码知识", "中文编码知识库"},
                                                            {"退出", "退出"}};
    const QList<QAction*> actions = f.ToolBar1->actions();
    QCOMPARE(actions.size(), 11);
    for (int i = 0; i < 11; ++i) {
      auto* button = qobject_cast<QToolButton*>(f.ToolBar1->widgetForAction(actions[i]));
      // An empty caption in the expected table marks a separator; the looked-up button is not used
      // for that row.
      if (!*expected[i].first) {
        QVERIFY2(actions[i]->isSeparator(), qPrintable(QString::number(i)));
        continue;
      }
      QVERIFY(button);
      QCOMPARE(button->text(), U(expected[i].first));
      QCOMPARE(button->toolTip(), U(expected[i].second));
      QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
      QCOMPARE(button->iconSize(), QSize(32, 32));
      QVERIFY(!button->icon().isNull());
      // Every tool button has the same fixed size, icon above text at 32 by 32.
      QCOMPARE(button->size(), QSize(55, 52));
    }

    const char* pages[] = {"中文字繁简转换", "UTF-8 转换", "选项", "使用帮助：选用什么样的编码？",
                           "使用须知！",     "关于"};
    QCOMPARE(f.PageControl2->count(), 6);
    for (int i = 0; i < 6; ++i) QCOMPARE(f.PageControl2->tabText(i), U(pages[i]));
    const QWidget* sheets[] = {f.TabSheet3, f.TabSheetUtf8, f.TabSheet5,
                               f.TabSheet4, f.TabSheet6,    f.TabSheet7};
    for (int i = 0; i < 6; ++i) QCOMPARE(f.PageControl2->widget(i), sheets[i]);

    const std::pair<QRadioButton*, const char*> radios[] = {
        {f.RbGB2GBK, "简体中文GB2312转换为GBK码繁体中文"},
        {f.RbGBK2GB, "GBK码繁体中文转达换为简体中文GB2312"},
        {f.RbGB2Big5, "简体中文GB2312转换为Big5码繁体中文"},
        {f.RbBig52GB, "Big5码繁体中文转换为简体中文GB2312"},
        {f.RbBig52GBK, "Big5码繁体中文转换为GBK码繁体中文"},
        {f.RbGBK2Big5, "GBK码繁体中文转换为Big5码繁体中文"}};
    for (const auto& [radio, caption] : radios) {
      QCOMPARE(radio->text(), U(caption));
      QVERIFY(!radio->isChecked());
    }
    for (QPushButton* button : {f.BtnSc2Tc, f.BtnUtf8Convert}) {
      QCOMPARE(button->text(), U("转换"));
      QCOMPARE(button->size(), QSize(72, 23));
      QCOMPARE(button->y(), 83);
    }
    // The UTF-8 page's button ends that page's last row (see theOwnConversionRow).
    QCOMPARE(f.BtnSc2Tc->x(), 234);
    for (QPushButton* button : {f.BtnPreview, f.BtnUtf8Preview}) {
      QCOMPARE(button->text(), U("预览"));
      QCOMPARE(button->size(), QSize(72, 23));
    }

    // Splitting on '\n' turns a blank line into an empty QString, which is how the blank line
    // between the paragraphs is checked.
    QCOMPARE(
        f.Memo1->toPlainText().split(QLatin1Char('\n')),
        QStringList({U("GB2312字集是简体字集，全称为GB2312(80)字集，共包括国标简体汉字6763个。 "),
                     U("BIG5字集是台湾繁体字集，共包括国标繁体汉字13053个。 "),
                     U("GBK字集是简繁字集，包括了GB字集、BIG5字集和一些符号，共包括21003个字符。 "),
                     QString(),
                     U("一般来说，如果您在简体中文操作系统中使用繁体字，选GBK码繁体中文；如果您在繁"
                       "体中文操"),
                     U("作系统中使用繁体字,选Big5码繁体中文。")}));
    QCOMPARE(f.Memo2->toPlainText().split(QLatin1Char('\n')),
             QStringList({U("1、本软件只能用于文本文件（如TXT文件、HTML网页文件）中文繁简字体转换，"
                            "不能用于其它非"),
                          U("文本文件，如XLS、EXE、DLL等类型文件。"), QString(),
                          U("2、使用前建议您先做好原文件的备份，发防信息损失。")}));
    QVERIFY(f.Memo1->isReadOnly() && f.Memo2->isReadOnly());
  }

  // Where Tab goes on the pages with controls: 预览 always right after its page's 转换.
  void conversionPagesTabOrder() {
    TForm1& f = *form_;
    const std::vector<const QWidget*> orders[] = {
        {f.RbBig52GB, f.RbBig52GBK, f.RbGB2Big5, f.RbGB2GBK, f.BtnSc2Tc, f.BtnPreview, f.RbGBK2GB,
         f.RbGBK2Big5},
        // Reading order, then the buttons.
        {f.RbGB2Utf8, f.RbBig52Utf8, f.RbUtf82GB, f.RbUtf82Big5, f.RbUtf8Sc2Tc, f.RbUtf8Tc2Sc,
         f.RbAnyEncoding, f.CbAnySource, f.CbAnyTarget, f.CbAnyChinese, f.BtnUtf8Convert,
         f.BtnUtf8Preview},
        // The options as they read.
        {f.ChkAlterTag, f.ChkByChar, f.ChkCheckEncoding, f.ChkKeepTime, f.CbToTraditional,
         f.CbToSimplified, f.BtnChooseDictionary, f.BtnNoDictionary}};
    // Only consecutive pairs are compared, so a list of n widgets makes n − 1 checks and says
    // nothing about where Tab goes from the last one.
    for (const auto& order : orders)
      for (std::size_t i = 0; i + 1 < order.size(); ++i)
        QCOMPARE(NextByTab(order[i]), order[i + 1]);
  }

  // 预览 beside 转换: to its right on the conversion page; on the UTF-8 page, whose last row
  // the own conversion fills, right above it. Nothing on either page overlaps another widget
  // or reaches past the page, and 预览's caption is whole.
  void previewSitsBesideConvert() {
    TForm1& f = *form_;
    const std::tuple<QWidget*, QPushButton*, QPushButton*> pages[] = {
        {f.TabSheet3, f.BtnSc2Tc, f.BtnPreview},
        {f.TabSheetUtf8, f.BtnUtf8Convert, f.BtnUtf8Preview}};
    for (auto [page, convert, preview] : pages) {
      // The page is brought to the front and given a moment, so that its layout has run before
      // positions and visibility are read.
      f.PageControl2->setCurrentWidget(page);
      QTest::qWait(20);
      QCOMPARE(convert->parentWidget(), page);
      QCOMPARE(preview->parentWidget(), page);
      QVERIFY(preview->isVisible());
      QVERIFY(ShowsCaptionWhole(preview));
      ShowsEachWidgetApart(page);
      // A failed check inside ShowsEachWidgetApart only leaves that helper, so the test stops here
      // instead of piling further failures on a broken layout.
      if (QTest::currentTestFailed()) return;
    }
    QCOMPARE(f.BtnPreview->y(), f.BtnSc2Tc->y());
    // geometry().right() is x + width − 1, so with BtnSc2Tc at x 234 and 72 wide the right edge is
    // 305 and 预览 must start at 312, a 7-pixel gap.
    QCOMPARE(f.BtnPreview->x(), f.BtnSc2Tc->geometry().right() + 7);
    QCOMPARE(f.BtnUtf8Preview->x(), f.BtnUtf8Convert->x());
    QVERIFY(f.BtnUtf8Preview->geometry().bottom() < f.BtnUtf8Convert->y());
    // Together with the next check, 预览 lies below the RbUtf82Big5 row and reaches down into the
    // RbUtf8Sc2Tc row, above the own conversion's 转换.
    QVERIFY(f.BtnUtf8Preview->geometry().bottom() > f.RbUtf8Sc2Tc->geometry().top());
    QVERIFY(f.BtnUtf8Preview->y() > f.RbUtf82Big5->geometry().bottom());
  }

  // The UTF-8 page: second, its six modes read row by row on the conversion page's grid, each
  // caption whole, then the page's own conversion; each page's buttons are a choice of their
  // own.
  void utf8PageFollowsTheConversionPage() {
    TForm1& f = *form_;
    QCOMPARE(f.PageControl2->indexOf(f.TabSheetUtf8), 1);
    f.PageControl2->setCurrentWidget(f.TabSheetUtf8);
    QTest::qWait(20);
    // Radios sorted by (y, x) read top to bottom and left to right, so the order does not depend
    // on creation order.
    auto readingOrder = [](QWidget* page) {
      QList<QRadioButton*> radios = page->findChildren<QRadioButton*>();
      std::ranges::sort(radios, [](QRadioButton* a, QRadioButton* b) {
        return std::pair(a->y(), a->x()) < std::pair(b->y(), b->x());
      });
      return radios;
    };
    const QList<QRadioButton*> utf8 = readingOrder(f.TabSheetUtf8);
    const QList<QRadioButton*> conversion = readingOrder(f.TabSheet3);
    QCOMPARE(utf8, QList<QRadioButton*>({f.RbGB2Utf8, f.RbBig52Utf8, f.RbUtf82GB, f.RbUtf82Big5,
                                         f.RbUtf8Sc2Tc, f.RbUtf8Tc2Sc, f.RbAnyEncoding}));
    QStringList captions;
    for (QRadioButton* radio : utf8) {
      captions << radio->text();
      QVERIFY(!radio->isChecked());
    }
    QCOMPARE(captions,
             QStringList({U("GBK/GB2312 转为 UTF-8"), U("Big5 转为 UTF-8"), U("UTF-8 转为 GBK"),
                          U("UTF-8 转为 Big5"), U("UTF-8 简体转为繁体"), U("UTF-8 繁体转为简体"),
                          U("任意编码转换：")}));
    // The UTF-8 page has one radio more, RbAnyEncoding, so the loop compares only the six that
    // share a position with the conversion page.
    QCOMPARE(conversion.size() + 1, utf8.size());
    for (int i = 0; i < conversion.size(); ++i) {
      // In the same place; the one in 预览's row ends short of it.
      QCOMPARE(utf8[i]->pos(), conversion[i]->pos());
      QCOMPARE(utf8[i]->height(), conversion[i]->height());
      QVERIFY(utf8[i]->width() <= conversion[i]->width());
      QVERIFY2(utf8[i]->sizeHint().width() <= utf8[i]->width(), qPrintable(utf8[i]->text()));
      QVERIFY(f.TabSheetUtf8->rect().contains(utf8[i]->geometry()));
      QVERIFY(!utf8[i]->geometry().intersects(f.BtnUtf8Convert->geometry()));
    }
    QCOMPARE(f.BtnUtf8Convert->parentWidget(), f.TabSheetUtf8);
    QVERIFY(f.TabSheetUtf8->rect().contains(f.BtnUtf8Convert->geometry()));

    // Each click lands at (5, 8) inside the button near its left edge; the clicks show that a
    // radio on one page does not uncheck the other page's, while two on the same page exclude each
    // other.
    QTest::mouseClick(f.RbGB2Big5, Qt::LeftButton, {}, QPoint(5, 8));
    QTest::mouseClick(f.RbUtf82Big5, Qt::LeftButton, {}, QPoint(5, 8));
    QVERIFY(f.RbGB2Big5->isChecked());
    QTest::mouseClick(f.RbUtf8Tc2Sc, Qt::LeftButton, {}, QPoint(5, 8));
    QVERIFY(!f.RbUtf82Big5->isChecked());
    QCOMPARE(f.ChosenMode(), std::optional(orvela::ConversionMode::RbGB2Big5));
    QCOMPARE(f.ChosenUtf8Mode(), std::optional(orvela::ConversionMode::RbUtf8Tc2Sc));
  }

  // The page's own conversion, one row under the modes, each widget whole and clear of the
  // others; its boxes offer every encoding and start at 自动检测, UTF-8, 繁简不转换. Picking
  // in a box chooses the row; one click on a mode chooses that mode again.
  void theOwnConversionRow() {
    TForm1& f = *form_;
    f.PageControl2->setCurrentWidget(f.TabSheetUtf8);
    QTest::qWait(20);
    const QList<QWidget*> row = {f.RbAnyEncoding, f.CbAnySource,  f.lblAnyTarget,
                                 f.CbAnyTarget,   f.CbAnyChinese, f.BtnUtf8Convert};
    for (int i = 0; i < row.size(); ++i) {
      QWidget* widget = row[i];
      QCOMPARE(widget->parentWidget(), f.TabSheetUtf8);
      QVERIFY(widget->isVisible());
      QVERIFY(f.TabSheetUtf8->rect().contains(widget->geometry()));
      if (widget != f.BtnUtf8Convert)  // as wide as the other page's
        QVERIFY2(widget->sizeHint().width() <= widget->width(), qPrintable(QString::number(i)));
      QVERIFY(widget->y() > f.RbUtf8Tc2Sc->geometry().bottom());
      // Vertical centres may differ by one pixel, allowing for rounding between widgets of
      // different heights in one row.
      QVERIFY(qAbs(widget->geometry().center().y() - f.BtnUtf8Convert->geometry().center().y()) <=
              1);
      // Each widget starts strictly right of the previous one's right edge, so neighbours neither
      // touch nor overlap.
      if (i > 0) QVERIFY(row[i - 1]->geometry().right() < widget->x());
    }
    QCOMPARE(f.RbAnyEncoding->x(), f.RbUtf8Sc2Tc->x());
    QCOMPARE(f.lblAnyTarget->text(), U("转为"));
    const QStringList encodings = {U("GBK"),        U("Big5"),     U("UTF-8"),   U("GB18030"),
                                   U("Big5-HKSCS"), U("UTF-16LE"), U("UTF-16BE")};
    QCOMPARE(Items(f.CbAnySource), QStringList(U("自动检测")) + encodings);
    QCOMPARE(Items(f.CbAnyTarget), encodings);
    QCOMPARE(Items(f.CbAnyChinese),
             QStringList({U("繁简不转换"), U("简体转为繁体"), U("繁体转为简体")}));
    QCOMPARE(f.CbAnySource->currentText(), U("自动检测"));
    QCOMPARE(f.CbAnyTarget->currentText(), U("UTF-8"));
    QCOMPARE(f.CbAnyChinese->currentText(), U("繁简不转换"));
    QVERIFY(!f.ChosenUtf8Conversion());

    const std::pair<QComboBox*, const char*> picks[] = {
        {f.CbAnySource, "Big5"}, {f.CbAnyTarget, "UTF-16LE"}, {f.CbAnyChinese, "繁体转为简体"}};
    for (auto [box, item] : picks) {
      // A mode is clicked before each pick, so each box is shown to choose the row on its own and
      // to drop the mode it replaces.
      QTest::mouseClick(f.RbUtf82GB, Qt::LeftButton, {}, QPoint(5, 8));
      QVERIFY(!f.RbAnyEncoding->isChecked());
      Pick(box, U(item));
      QVERIFY(f.RbAnyEncoding->isChecked());
      QVERIFY(!f.ChosenUtf8Mode());
    }
    const std::optional<orvela::Conversion> chosen = f.ChosenUtf8Conversion();
    QVERIFY(chosen);
    // Picking Big5 in the source box gives the Cp950 descriptor, and 繁体转为简体 the kTw2s step chosen
    // on the options page.
    QCOMPARE(chosen->source, &orvela::Cp950Descriptor());
    QCOMPARE(chosen->target, &orvela::Utf16LeDescriptor());
    QCOMPARE(chosen->chinese, &orvela::kTw2s);
    QVERIFY(chosen->tagFollows);
    QVERIFY(!f.ChosenMode());  // the other page's choice is its own

    // One click on a mode takes the choice back from the own conversion row; the mode's step
    // follows the options page's default, kS2tw.
    QTest::mouseClick(f.RbUtf8Sc2Tc, Qt::LeftButton, {}, QPoint(5, 8));
    QVERIFY(!f.RbAnyEncoding->isChecked());
    QCOMPARE(f.ChosenUtf8Mode(), std::optional(orvela::ConversionMode::RbUtf8Sc2Tc));
    QCOMPARE(f.ChosenUtf8Conversion()->chinese, &orvela::kS2tw);
  }

  void onlyTheListGrows() {
    TForm1& f = *form_;
    const int listHeight = f.ListBox1->height();
    const int toolBarHeight = f.ToolBar1->height();
    // The window grows by 225 by 200; the checks below show that the list takes all 200 extra
    // pixels of height while the pages, tool bar and status bar keep theirs.
    f.resize(800, 743);
    QTest::qWait(20);
    QCOMPARE(f.ListBox1->height(), listHeight + 200);
    QCOMPARE(f.PageControl2->height(), 139);
    QCOMPARE(f.ToolBar1->height(), toolBarHeight);
    QCOMPARE(f.ToolBar1->height(), 54);
    QCOMPARE(f.StatusBar1->height(), 19);
  }

  void optionClickOrder() {
    TForm1& f = *form_;
    QVERIFY(f.ChkAlterTag->IsOn());
    // From the partial start the clicks go Checked, Unchecked, Checked and so on; the partial
    // state is never returned to, and IsOn follows Checked.
    const std::pair<Qt::CheckState, bool> after[] = {{Qt::Checked, true},
                                                     {Qt::Unchecked, false},
                                                     {Qt::Checked, true},
                                                     {Qt::Unchecked, false},
                                                     {Qt::Checked, true}};
    f.PageControl2->setCurrentWidget(f.TabSheet5);
    for (const auto& [state, on] : after) {
      QTest::mouseClick(f.ChkAlterTag, Qt::LeftButton);
      QCOMPARE(f.ChkAlterTag->checkState(), state);
      QCOMPARE(f.ChkAlterTag->IsOn(), on);
    }
    // Clicking the option's text changes nothing.
    QTest::mouseClick(f.lblChkAlterTag, Qt::LeftButton);
    QCOMPARE(f.ChkAlterTag->checkState(), Qt::Checked);
    // Space on the focused box follows the same order.
    f.ChkAlterTag->setFocus();
    QTest::keyClick(f.ChkAlterTag, Qt::Key_Space);
    QCOMPARE(f.ChkAlterTag->checkState(), Qt::Unchecked);
  }

  void addFileThroughTheOpenDialog() {
    TForm1& f = *form_;
    // Five clicks take the five answers in turn: nullopt is a cancelled dialog, the repeated
    // "/texts/a.txt" is not listed again, and "/Texts/A.TXT" differs only in case yet is listed,
    // so duplicates are found by exact comparison.
    dialogs_->files = {std::string("/texts/a.txt"), std::nullopt, std::string("/texts/a.txt"),
                       std::string("/Texts/A.TXT"), std::string("/texts/b.txt")};
    for (int i = 0; i < 5; ++i) QTest::mouseClick(f.BtnAddFile, Qt::LeftButton);
    QCOMPARE(ListedPaths(f), QStringList({"/texts/a.txt", "/Texts/A.TXT", "/texts/b.txt"}));
    // A duplicate from the Open dialog is skipped without any message.
    QVERIFY(dialogs_->shown.empty());
    QCOMPARE(f.ListModel->data(f.ListModel->index(2), Qt::DisplayRole).toString(),
             U("/texts/b.txt"));
  }

  void dropsOnTheListOnly() {
    TForm1& f = *form_;
    Fill("X");
    const QString a = dir_->filePath(U("甲.txt"));
    // Of the five paths, the .EXE and the name without extension are not listed, and a appears
    // twice: unlike the Open dialog, a drop does not skip a path already listed.
    Drop(f, {a, U("/bin/Setup.EXE"), U("/texts/page.html"), U("/tools/WinRAR"), a});
    QCOMPARE(ListedPaths(f), QStringList({U("X"), a, U("/texts/page.html"), a}));
    QVERIFY(dialogs_->shown.empty());
    // A dropped path is listed as bytes and shown decoded.
    QCOMPARE(f.Files().Path(1), QFile::encodeName(a).toStdString());
    QCOMPARE(f.ListModel->data(f.ListModel->index(1), Qt::DisplayRole).toString(), a);
  }

  void aDropIsAlwaysACopy_data() {
    QTest::addColumn<int>("actions");
    QTest::addColumn<int>("keys");
    QTest::addColumn<bool>("taken");
    // Qt drop actions and modifiers are stored as int, since the data columns use int and the test
    // casts them back.
    QTest::newRow("copy") << int(Qt::CopyAction) << int(Qt::NoModifier) << true;
    QTest::newRow("copy or move") << int(Qt::CopyAction | Qt::MoveAction) << int(Qt::NoModifier)
                                  << true;
    // Shift asks the source for a move; the list still only copies the names.
    QTest::newRow("move asked for")
        << int(Qt::CopyAction | Qt::MoveAction) << int(Qt::ShiftModifier) << true;
    // A source offering only a move gets a refusal: the list copies names and never answers with a
    // move.
    QTest::newRow("move only") << int(Qt::MoveAction) << int(Qt::NoModifier) << false;
  }

  void aDropIsAlwaysACopy() {
    // A source told "moved" may delete the originals: the list never answers so.
    QFETCH(int, actions);
    QFETCH(int, keys);
    QFETCH(bool, taken);
    TForm1& f = *form_;
    const QString a = dir_->filePath(U("a.txt"));
    WriteFile(QFile::encodeName(a).toStdString(), "x");
    const std::optional<Qt::DropAction> answer =
        Drop(f, {a}, Qt::DropActions(actions), Qt::KeyboardModifiers(keys));
    QCOMPARE(answer, taken ? std::optional(Qt::CopyAction) : std::nullopt);
    QCOMPARE(ListedPaths(f), taken ? QStringList({a}) : QStringList());
    // The dropped file is still on disk whatever the source offered.
    QVERIFY(QFile::exists(a));
  }

  void aDropBeyondWhatTheListTakesEndsThroughTheErrorDisplay() {
    TForm1& f = *form_;
    Fill("X");
    // With "X" already listed and room for three, only two of the dropped paths fit: 1.txt and
    // 3.txt, since 2.exe is not taken; 4.txt overflows, the error ends the drop and 5.txt is never
    // tried.
    f.Files().SetMaxCount(3);
    Drop(f, {U("/t/1.txt"), U("/t/2.exe"), U("/t/3.txt"), U("/t/4.txt"), U("/t/5.txt")});
    QCOMPARE(ListedPaths(f), QStringList({"X", "/t/1.txt", "/t/3.txt"}));
    QCOMPARE(f.ListModel->rowCount(), 3);
    QCOMPARE(dialogs_->shown.size(), std::size_t(1));
    QCOMPARE(dialogs_->shown[0].text, U("Unable to insert a line."));
    QCOMPARE(dialogs_->shown[0].caption, U("Orvela"));
    QCOMPARE(dialogs_->shown[0].icon, DialogHost::Icon::Stop);
    // The add-file command fails the same way; a path already listed is no error.
    dialogs_->files = {std::string("/t/1.txt"), std::string("/t/6.txt")};
    QTest::mouseClick(f.BtnAddFile, Qt::LeftButton);
    QCOMPARE(dialogs_->shown.size(), std::size_t(1));
    QTest::mouseClick(f.BtnAddFile, Qt::LeftButton);
    QCOMPARE(dialogs_->shown.size(), std::size_t(2));
    QCOMPARE(f.Files().Count(), 3L);
  }

  void rowsAre13HighAndScrollSidewaysTo1024() {
    TForm1& f = *form_;
    Fill("AB");
    QTest::qWait(20);
    // Each row is 13 pixels high, shown both by the size hint and by the distance between the
    // first two rows.
    QCOMPARE(f.ListBox1->sizeHintForRow(0), 13);
    QCOMPARE(f.ListBox1->visualRect(f.ListModel->index(1)).top() -
                 f.ListBox1->visualRect(f.ListModel->index(0)).top(),
             13);
    QScrollBar* bar = f.ListBox1->horizontalScrollBar();
    // The scroll bar's maximum plus the visible width is the content width, so rows are 1024
    // pixels wide whatever the viewport.
    QCOMPARE(bar->maximum() + f.ListBox1->viewport()->width(), 1024);
  }

  void moveUpAndDownShowTheSelection() {
    TForm1& f = *form_;
    Fill("ABCDE");
    // Rows 1, 2 and 4 of A–E are B, C and E; Up moves B and C above A and E above D, giving B C A
    // E D with the moved items still selected, at rows 0, 1 and 3.
    SelectRows(f, {1, 2, 4});
    QTest::mouseClick(f.BtnUp, Qt::LeftButton);
    QCOMPARE(ListedPaths(f), QStringList({"B", "C", "A", "E", "D"}));
    QCOMPARE(ViewSelectedRows(f), QList<int>({0, 1, 3}));
    QCOMPARE(f.ListModel->data(f.ListModel->index(3), Qt::DisplayRole).toString(), U("E"));
    // From the view's selection again, the other way.
    SelectRows(f, {0, 1, 3});
    // Down on rows 0, 1 and 3 of B C A E D moves B and C below A and E below D, back to A B C D E
    // with rows 1, 2 and 4 selected.
    QTest::mouseClick(f.BtnDown, Qt::LeftButton);
    QCOMPARE(ListedPaths(f), QStringList({"A", "B", "C", "D", "E"}));
    QCOMPARE(ViewSelectedRows(f), QList<int>({1, 2, 4}));
    // Rows 1, 2 and 4 again: B and C pass D, while E, already last, stays, giving A D B C E and
    // rows 2, 3 and 4.
    QTest::mouseClick(f.BtnDown, Qt::LeftButton);
    QCOMPARE(ListedPaths(f), QStringList({"A", "D", "B", "C", "E"}));
    QCOMPARE(ViewSelectedRows(f), QList<int>({2, 3, 4}));
  }

  void clicksSelectInTheList() {
    // Click, Ctrl+click, Shift+click reach the list's flags and its current item.
    TForm1& f = *form_;
    Fill("ABCDE");
    QTest::qWait(20);
    auto at = [&](int row) { return f.ListBox1->visualRect(f.ListModel->index(row)).center(); };
    QWidget* viewport = f.ListBox1->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, at(1));
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, at(3));
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, at(4));
    // The Ctrl+click on row 4 makes it the current item.
    QCOMPARE(f.Files().Current(), 4L);
    auto flags = [&] {
      QString s;
      for (long i = 0; i < f.Files().Count(); ++i) s += f.Files().Selected(i) ? '1' : '0';
      return s;
    };
    // Click on 1 then Ctrl+click on 3 and on 4 set flags 01011; a second Ctrl+click on 4 clears
    // its flag.
    QCOMPARE(flags(), U("01011"));
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, at(4));  // toggles off
    QCOMPARE(flags(), U("01010"));
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, at(0));
    // Shift+click from the anchor at row 0 to row 2 selects rows 0 to 2 alone, replacing the
    // earlier Ctrl selection: 11100.
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ShiftModifier, at(2));
    QCOMPARE(flags(), U("11100"));
    // Down on rows 0 to 2 moves A, B and C past D, giving D A B C E with the three still selected
    // at rows 1 to 3.
    QTest::mouseClick(f.BtnDown, Qt::LeftButton);
    QCOMPARE(ListedPaths(f), QStringList({"D", "A", "B", "C", "E"}));
    QCOMPARE(ViewSelectedRows(f), QList<int>({1, 2, 3}));
  }

  void deleteKeyWithAnyModifier_data() {
    QTest::addColumn<int>("modifiers");
    QTest::newRow("none") << int(Qt::NoModifier);
    QTest::newRow("shift") << int(Qt::ShiftModifier);
    QTest::newRow("ctrl") << int(Qt::ControlModifier);
    QTest::newRow("alt") << int(Qt::AltModifier);
    QTest::newRow("ctrl+shift+alt")
        << int(Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
  }

  void deleteKeyWithAnyModifier() {
    QFETCH(int, modifiers);
    TForm1& f = *form_;
    Fill("ABCDE");
    SelectRows(f, {1, 3});
    f.ListBox1->setFocus();
    // Delete with any held keys removes rows 1 and 3, leaving A C E with nothing selected.
    QTest::keyClick(f.ListBox1, Qt::Key_Delete, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(ListedPaths(f), QStringList({"A", "C", "E"}));
    QVERIFY(ViewSelectedRows(f).isEmpty());
    // Another key removes nothing.
    SelectRows(f, {0});
    QTest::keyClick(f.ListBox1, Qt::Key_Backspace, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(f.Files().Count(), 3);
    QVERIFY(dialogs_->shown.empty());
  }

  void removeSelectedAndRemoveAll() {
    TForm1& f = *form_;
    // On an empty list both buttons do nothing and show nothing.
    QTest::mouseClick(f.BtnDelete, Qt::LeftButton);  // empty list: nothing
    QTest::mouseClick(f.BtnDeleteAll, Qt::LeftButton);
    QCOMPARE(f.Files().Count(), 0);
    Fill("ABCDE");
    SelectRows(f, {0, 4});
    QTest::mouseClick(f.BtnDelete, Qt::LeftButton);
    QCOMPARE(ListedPaths(f), QStringList({"B", "C", "D"}));
    QTest::mouseClick(f.BtnDelete, Qt::LeftButton);  // nothing selected: nothing
    QCOMPARE(f.Files().Count(), 3);
    QTest::mouseClick(f.BtnDeleteAll, Qt::LeftButton);
    QCOMPARE(f.Files().Count(), 0);
    QCOMPARE(f.ListModel->rowCount(), 0);
    QVERIFY(dialogs_->shown.empty());
    // The paths went with their entries.
    QVERIFY(f.ListModel->AddUnlessPresent("B"));
  }

  void doubleClickAsksBeforeOpening() {
    TForm1& f = *form_;
    const std::string path = Temp("说明.txt");
    Fill("A");
    f.ListModel->Append(path);
    QTest::qWait(20);
    const QRect row = f.ListBox1->visualRect(f.ListModel->index(1));
    // Only the left button's double-click asks.
    QTest::mouseDClick(f.ListBox1->viewport(), Qt::RightButton, Qt::NoModifier, row.center());
    QTest::mouseDClick(f.ListBox1->viewport(), Qt::MiddleButton, Qt::NoModifier, row.center());
    QVERIFY(dialogs_->shown.empty());
    // The first left double-click is answered no and opens nothing; the second is answered yes and
    // opens the path; both questions are recorded, hence two boxes shown.
    dialogs_->answers = {false, true};
    QTest::mouseDClick(f.ListBox1->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
    QVERIFY(dialogs_->opened.empty());
    QTest::mouseDClick(f.ListBox1->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
    QCOMPARE(dialogs_->opened, std::vector<std::string>{path});
    QCOMPARE(dialogs_->shown.size(), std::size_t(2));
    const auto& question = dialogs_->shown[0];
    QCOMPARE(question.kind, U("yesno"));
    // The question names the path decoded for display, inside Chinese quotation marks.
    QCOMPARE(question.text, U("要打开文件“") + QFile::decodeName(path.c_str()) + U("”吗？"));
    QCOMPARE(question.caption, U("Orvela"));
  }

  void theOpenerGetsEveryByteOfThePath() {
    // Names that are no valid UTF-8 are listed as they are; the desktop's opener must
    // get the same bytes, not what the display decoded them to.
    const std::string paths[] = {"/texts/a.txt", "/texts/a b#c?d%e.txt", "/文本/说明.txt",
                                 "/texts/\xFF\xB0x.txt", "//texts/a.txt"};
    // For each path, including bytes that are no valid UTF-8 and one starting with "//", the URL
    // must be a valid local file whose percent-decoded path gives back exactly the original bytes,
    // and must survive a round trip through its encoded form.
    for (const std::string& path : paths) {
      const QUrl url = orvela::LocalFileUrl(path);
      QVERIFY2(url.isValid() && url.isLocalFile(), path.c_str());
      QCOMPARE(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()),
               QByteArray::fromStdString(path));
      QCOMPARE(QUrl::fromEncoded(url.toEncoded()), url);
    }
    // Where the bytes are text, the address is the usual one.
    QCOMPARE(orvela::LocalFileUrl("/文本/说明.txt"), QUrl::fromLocalFile(U("/文本/说明.txt")));
  }

  void doubleClickOnAnEmptyListShowsTheIndexError() {
    TForm1& f = *form_;
    // A double-click on an empty list has no current item, so index -1 is reported in a stop box
    // and nothing is opened.
    QTest::mouseDClick(f.ListBox1->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    QCOMPARE(dialogs_->shown.size(), std::size_t(1));
    const auto& box = dialogs_->shown[0];
    QCOMPARE(box.kind, U("message"));
    QCOMPARE(box.text, U("List index out of bounds (-1)"));  // ends in ")": no full stop
    QCOMPARE(box.caption, U("Orvela"));
    QCOMPARE(box.icon, DialogHost::Icon::Stop);
    QVERIFY(dialogs_->opened.empty());
  }

  void convertNeedsAModeAndAList_data() {
    QTest::addColumn<int>("mode");
    // Either mode would convert the file; the other page's choice is left unused.
    QTest::newRow("conversion page") << int(orvela::ConversionMode::RbGB2GBK);
    QTest::newRow("UTF-8 page") << int(orvela::ConversionMode::RbGB2Utf8);
  }

  // 转换 and 预览 alike.
  void convertNeedsAModeAndAList() {
    QFETCH(int, mode);
    TForm1& f = *form_;
    const auto [radio, convert] = ModeControls(f, static_cast<orvela::ConversionMode>(mode));
    // The lambda presses 转换 and then its page's 预览, so each state below is checked for both
    // buttons at once.
    auto click = [&, convert = convert] {
      QTest::mouseClick(convert, Qt::LeftButton);
      QTest::mouseClick(PreviewBeside(f, convert), Qt::LeftButton);
    };
    const std::string file = Temp("a.txt");
    WriteFile(file, "\xBA\xBA\xD7\xD6");
    click();  // no mode, no list
    f.ListModel->Append(file);
    click();  // no mode
    // Checking the mode in the same place on the other page shows that the other page's choice
    // does not count for this page's buttons.
    ModeControls(f, OtherPagesMode(static_cast<orvela::ConversionMode>(mode)))
        .first->setChecked(true);
    click();  // no mode on this page
    radio->setChecked(true);
    f.ListModel->Clear();
    click();  // empty list
    // None of the four states shows a box, changes the cursor or touches the file.
    QVERIFY(dialogs_->shown.empty());
    QVERIFY(dialogs_->cursorChanges.empty());
    QCOMPARE(ReadFile(file), std::string("\xBA\xBA\xD7\xD6"));
  }

  void convertCancelledTouchesNothing() {
    TForm1& f = *form_;
    const std::string file = Temp("a.txt");
    WriteFile(file, "\xBA\xBA\xD7\xD6");
    f.ListModel->Append(file);
    f.RbGB2GBK->setChecked(true);
    // The confirmation is answered Cancel: one question is shown, the cursor is never set busy and
    // the file is untouched.
    dialogs_->answers = {false};
    QTest::mouseClick(f.BtnSc2Tc, Qt::LeftButton);
    QCOMPARE(dialogs_->shown.size(), std::size_t(1));
    const auto& confirm = dialogs_->shown[0];
    QCOMPARE(confirm.kind, U("okcancel"));
    QCOMPARE(confirm.caption, U("确定要进行编码转换吗？"));
    QCOMPARE(confirm.text, U("为防止可能的意外，在转换文件编码之前请务必对您的原文件进行备份！\n"
                             "\n"
                             "如果您还没有对原文件进行备份，请点击“取消”按钮，\n"
                             "先对原文件进行备份后，再使用本软件进行处理。"));
    QVERIFY(dialogs_->cursorChanges.empty());
    QCOMPARE(ReadFile(file), std::string("\xBA\xBA\xD7\xD6"));
  }

  void convertRunsTheCheckedModeInListOrder_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArrayList>("inputs");
    QTest::addColumn<QByteArrayList>("outputs");
    // 汉字 头发 (S) and 漢字 頭髮 (T) in each code page.
    const QByteArray gbkHanziS = "\xBA\xBA\xD7\xD6", gbkToufaS = "\xCD\xB7\xB7\xA2";
    const QByteArray gbkHanziT = "\x9D\x68\xD7\xD6", gbkToufaT = "\xEE\x5E\xF3\x8C";
    const QByteArray big5HanziT = "\xBA\x7E\xA6\x72", big5ToufaT = "\xC0\x59\xBE\x76";
    // Two files in the mode's source code page: GBK 汉字 and 頭髮, or Big5 漢字 and 頭髮.
    for (orvela::ConversionMode mode : orvela::ModesOn(orvela::ModePage::kChinese)) {
      // A mode whose source is the Cp950 descriptor gets the Big5 inputs; every other mode on that
      // page gets the GBK ones.
      const bool fromBig5 = *orvela::RowOf(mode).source == orvela::Cp950Descriptor();
      const QByteArrayList inputs =
          fromBig5 ? QByteArrayList{big5HanziT, big5ToufaT} : QByteArrayList{gbkHanziS, gbkToufaT};
      QByteArrayList outputs;
      for (const QByteArray& input : inputs)
        outputs << QByteArray::fromStdString(orvela::ApplyMode(mode, input.toStdString()));
      QTest::newRow(std::string(orvela::RowOf(mode).name).c_str())
          << int(mode) << inputs << outputs;
    }
    const QByteArray utf8HanziS = "\xE6\xB1\x89\xE5\xAD\x97";
    const QByteArray utf8ToufaS = "\xE5\xA4\xB4\xE5\x8F\x91";
    const QByteArray utf8HanziT = "\xE6\xBC\xA2\xE5\xAD\x97";
    const QByteArray utf8ToufaT = "\xE9\xA0\xAD\xE9\xAB\xAE";
    using M = orvela::ConversionMode;
    QTest::newRow("gb2utf8") << int(M::RbGB2Utf8) << QByteArrayList{gbkHanziS, gbkToufaT}
                             << QByteArrayList{utf8HanziS, utf8ToufaT};
    QTest::newRow("big52utf8") << int(M::RbBig52Utf8) << QByteArrayList{big5HanziT, big5ToufaT}
                               << QByteArrayList{utf8HanziT, utf8ToufaT};
    QTest::newRow("utf82gb") << int(M::RbUtf82GB) << QByteArrayList{utf8HanziS, utf8HanziT}
                             << QByteArrayList{gbkHanziS, gbkHanziT};
    QTest::newRow("utf82big5") << int(M::RbUtf82Big5) << QByteArrayList{utf8HanziT, utf8ToufaT}
                               << QByteArrayList{big5HanziT, big5ToufaT};
    QTest::newRow("utf8s2t") << int(M::RbUtf8Sc2Tc) << QByteArrayList{utf8HanziS, utf8ToufaS}
                             << QByteArrayList{utf8HanziT, utf8ToufaT};
    QTest::newRow("utf8t2s") << int(M::RbUtf8Tc2Sc) << QByteArrayList{utf8HanziT, utf8ToufaT}
                             << QByteArrayList{utf8HanziS, utf8ToufaS};
  }

  // Each page's button runs the mode checked on its own page, whatever the other page's choice.
  void convertRunsTheCheckedModeInListOrder() {
    QFETCH(int, mode);
    QFETCH(QByteArrayList, inputs);
    QFETCH(QByteArrayList, outputs);
    TForm1& f = *form_;
    const auto chosen = static_cast<orvela::ConversionMode>(mode);
    const orvela::ConversionMode other = OtherPagesMode(chosen);
    const auto [radio, button] = ModeControls(f, chosen);
    // The other page's mode is chosen first, so that a run taking the wrong page's choice would
    // write other bytes.
    QTest::mouseClick(ModeControls(f, other).first, Qt::LeftButton, {}, QPoint(5, 8));
    // The UTF-8 page's own conversion chosen last: one click on the mode takes over.
    if (OnUtf8Page(chosen)) Pick(f.CbAnyTarget, U("GB18030"));
    QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(5, 8));
    const bool utf8 = OnUtf8Page(chosen);
    QCOMPARE(utf8 ? f.ChosenUtf8Mode() : f.ChosenMode(), std::optional(chosen));
    QCOMPARE(utf8 ? f.ChosenMode() : f.ChosenUtf8Mode(), std::optional(other));
    std::vector<std::string> files;
    for (const QByteArray& input : inputs) {
      // Files are named 0, 1, … in list order, so each output is matched to its input by position.
      files.push_back(Temp(std::to_string(files.size()).c_str()));
      WriteFile(files.back(), input.toStdString());
      f.ListModel->Append(files.back());
    }
    dialogs_->answers = {true};
    QTest::mouseClick(button, Qt::LeftButton);
    for (std::size_t i = 0; i < files.size(); ++i)
      QCOMPARE(ReadFile(files[i]), outputs[int(i)].toStdString());
    // A file with characters the target lacks (GBK 汉 in gbk2big5) is converted and counted.
    int lossy = 0;
    for (const QByteArray& input : inputs) {
      orvela::LossTally lost;
      orvela::ApplyMode(chosen, input.toStdString(), orvela::CharMapping::kPhrases, &lost);
      lossy += lost.count > 0;
    }
    const orvela::ChineseConversion* step = orvela::RowOf(chosen).chinese;
    // Only a mode with a simplified/traditional step gets a note, chosen by the step's direction.
    const QString note = !step ? QString() : step->toTraditional ? kS2twNote : kTw2sNote;
    QCOMPARE(dialogs_->shown.back().text,
             (lossy == 0 ? U("编码转换完成！")
                         : U("编码转换完成！\n") + QString::number(lossy) +
                               U(" 个文件中有目标编码没有的字符，已写成“?”。")) +
                 note);
  }

  // 自动检测 to UTF-8 over a mixed folder in one run: each file read as what it is and
  // written as UTF-8, the one in UTF-8 already not written, the one detection cannot tell left
  // alone with the reason, each file's encoding in the report. A second run writes nothing.
  void theOwnConversionTakesAMixedFolderToUtf8() {
    TForm1& f = *form_;
    const std::string simplified = "简体中文的编码转换，是一件要小心的事情。";
    const std::string traditional = "繁體中文的編碼轉換，是一件要小心的事情。";
    const std::string ambiguous = "\xA9\xA6 x \xA9\xA6\n";  // │ x │ in GBK, or two hanzi in Big5
    struct File {
      const char* name;
      std::string bytes, after;
    };
    const File files[] = {
        {"gbk.txt",
         "\xBC\xF2\xCC\xE5\xD6\xD0\xCE\xC4\xB5\xC4\xB1\xE0\xC2\xEB\xD7\xAA\xBB\xBB\xA3\xAC\xCA\xC7"
         "\xD2\xBB\xBC\xFE\xD2\xAA\xD0\xA1\xD0\xC4\xB5\xC4\xCA\xC2\xC7\xE9\xA1\xA3",
         simplified},
        {"big5.txt",
         "\xC1\x63\xC5\xE9\xA4\xA4\xA4\xE5\xAA\xBA\xBD\x73\xBD\x58\xC2\xE0\xB4\xAB\xA1\x41\xAC\x4F"
         "\xA4\x40\xA5\xF3\xAD\x6E\xA4\x70\xA4\xDF\xAA\xBA\xA8\xC6\xB1\xA1\xA1\x43",
         traditional},
        {"utf8.txt", simplified + "\n", simplified + "\n"},
        {"utf16.txt", "\xFF\xFE\x49\x6C\x57\x5B\x34\x59\xD1\x53", "汉字头发"},
        {"short.txt", ambiguous, ambiguous}};
    std::vector<std::string> paths;
    for (const File& file : files) {
      paths.push_back(Temp(file.name));
      WriteFile(paths.back(), file.bytes);
      f.ListModel->Append(paths.back());
    }
    auto shown = [&](std::size_t i) { return QFile::decodeName(paths[i].c_str()); };
    auto stamps = [&] {
      std::vector<std::tuple<ino_t, time_t, long>> all;
      for (const std::string& path : paths) all.push_back(WriteStamp(path));
      return all;
    };
    const auto before = stamps();
    // The own conversion starts at 自动检测 to UTF-8, so a click on its radio alone sets up the run.
    QTest::mouseClick(f.RbAnyEncoding, Qt::LeftButton, {}, QPoint(5, 8));
    dialogs_->answers = {true};
    QTest::mouseClick(f.BtnUtf8Convert, Qt::LeftButton);
    for (std::size_t i = 0; i < paths.size(); ++i) QCOMPARE(ReadFile(paths[i]), files[i].after);
    const auto after = stamps();
    // utf8.txt, already in the target, and short.txt, whose encoding is not decided, keep their
    // inode and modification time: they were not written at all.
    QCOMPARE(after[2], before[2]);
    QCOMPARE(after[4], before[4]);
    // The count of four converted includes utf8.txt, which needed no change; only short.txt counts
    // as left alone.
    QCOMPARE(dialogs_->shown.back().text, U("编码转换完成！\n已转换 4 个文件，1 个文件未改动。"));
    QCOMPARE(dialogs_->shown.back().details,
             U("以下文件未改动：\n") + shown(4) + U("：无法确定编码：可能是 GBK 或 Big5\n\n") +
                 U("各文件的原编码：\n") + shown(0) + U("：GBK，已转换为 UTF-8\n") + shown(1) +
                 U("：Big5，已转换为 UTF-8\n") + shown(2) + U("：UTF-8，已是目标编码\n") +
                 shown(3) + U("：UTF-16LE，已转换为 UTF-8"));

    dialogs_->answers = {true};
    QTest::mouseClick(f.BtnUtf8Convert, Qt::LeftButton);
    // On the second run all four are UTF-8 already, so no stamp changes, and each is reported as
    // already in the target encoding.
    QCOMPARE(stamps(), after);
    QCOMPARE(dialogs_->shown.back().text, U("编码转换完成！\n已转换 4 个文件，1 个文件未改动。"));
    for (std::size_t i = 0; i < 4; ++i)
      QVERIFY(dialogs_->shown.back().details.contains(shown(i) + U("：UTF-8，已是目标编码")));
  }

  void theOwnConversionWithANamedSourceAndAChineseStep_data() {
    QTest::addColumn<bool>("byCharacter");
    QTest::addColumn<QString>("expected");
    QTest::newRow("by phrase") << false << U("頭髮很長，後臺開發。");
    QTest::newRow("by character") << true << U("頭發很長，後臺開發。");
  }

  // GBK to UTF-8 with 简体转为繁体, by phrase or (the option) character by character; a Big5
  // file is left alone as the encoding check has it. With the source named, the report
  // lists no encodings found.
  void theOwnConversionWithANamedSourceAndAChineseStep() {
    QFETCH(bool, byCharacter);
    QFETCH(QString, expected);
    TForm1& f = *form_;
    const std::string gbk = Temp("gbk.txt"), big5 = Temp("big5.txt");
    WriteFile(gbk,
              "\xCD\xB7\xB7\xA2\xBA\xDC\xB3\xA4\xA3\xAC\xBA\xF3\xCC\xA8\xBF\xAA\xB7\xA2\xA1\xA3");
    const std::string big5Text =
        "\xC1\x63\xC5\xE9\xA4\xA4\xA4\xE5\xAA\xBA\xBD\x73\xBD\x58\xC2\xE0\xB4\xAB\xA1\x41\xAC\x4F"
        "\xA4\x40\xA5\xF3\xAD\x6E\xA4\x70\xA4\xDF\xAA\xBA\xA8\xC6\xB1\xA1\xA1\x43";
    WriteFile(big5, big5Text);
    f.ListModel->Append(gbk);
    f.ListModel->Append(big5);
    // 逐字转换 decides the one phrase the two rows differ in; the rest of the text converts the same
    // either way.
    f.ChkByChar->setChecked(byCharacter);
    // Picking GBK as the source also chooses the own conversion row, as the check two lines down
    // shows.
    Pick(f.CbAnySource, U("GBK"));
    Pick(f.CbAnyChinese, U("简体转为繁体"));
    QVERIFY(f.RbAnyEncoding->isChecked());
    dialogs_->answers = {true};
    QTest::mouseClick(f.BtnUtf8Convert, Qt::LeftButton);
    QCOMPARE(QString::fromStdString(ReadFile(gbk)), expected);
    QCOMPARE(ReadFile(big5), big5Text);
    // One converted and one left alone: with the encoding check on by default, the Big5 file is
    // not read as GBK.
    QCOMPARE(dialogs_->shown.back().text,
             U("编码转换完成！\n已转换 1 个文件，1 个文件未改动。") + kS2twNote);
    QCOMPARE(dialogs_->shown.back().details, U("以下文件未改动：\n") +
                                                 QFile::decodeName(big5.c_str()) +
                                                 U("：看来是 Big5 文本，不是 GBK 文本"));
  }

  // The three boxes start as they were left, the row itself unchosen as every mode is; a
  // name no item has any more leaves its box at the default.
  void theOwnConversionsChoicesAreKept() {
    TForm1& f = *form_;
    Pick(f.CbAnySource, U("Big5"));
    Pick(f.CbAnyTarget, U("GB18030"));
    Pick(f.CbAnyChinese, U("繁体转为简体"));
    auto current = [](TForm1& form) {
      return QStringList({form.CbAnySource->currentText(), form.CbAnyTarget->currentText(),
                          form.CbAnyChinese->currentText()});
    };
    {
      // A second window built while the first still exists reads the three choices the first
      // saved, but chooses neither the row nor any mode.
      TForm1 again;
      QCOMPARE(current(again), QStringList({U("Big5"), U("GB18030"), U("繁体转为简体")}));
      QVERIFY(!again.RbAnyEncoding->isChecked());
      QVERIFY(!again.ChosenUtf8Conversion());
      Pick(again.CbAnySource, U("自动检测"));
      Pick(again.CbAnyChinese, U("繁简不转换"));
    }
    {
      TForm1 third;
      QCOMPARE(current(third), QStringList({U("自动检测"), U("GB18030"), U("繁简不转换")}));
    }
    // A saved name that no item has, such as "ebcdic" for the target, puts that box back at its
    // default, UTF-8, at the next start.
    orvela::SaveChoice(orvela::SavedChoice::kAnyTarget, U("ebcdic"));
    TForm1 fourth;
    QCOMPARE(current(fourth), QStringList({U("自动检测"), U("UTF-8"), U("繁简不转换")}));
  }

  void convertShowsCompletionAndFilesLeftAlone() {
    TForm1& f = *form_;
    const std::string gb = "\xBA\xBA\xD7\xD6";  // 汉字 in GBK
    const std::string first = Temp("1.txt"), second = Temp("2.txt");
    const std::string missing = Temp("gone.txt");
    WriteFile(first, gb);
    WriteFile(second, gb);
    // The missing file sits between the two real ones, so a run that stopped at it would leave the
    // second unconverted.
    for (const std::string& p : {first, missing, second}) f.ListModel->Append(p);
    f.RbGB2GBK->setChecked(true);
    dialogs_->answers = {true};
    QTest::mouseClick(f.BtnSc2Tc, Qt::LeftButton);
    const std::string expected = orvela::ApplyMode(orvela::ConversionMode::RbGB2GBK, gb);
    // The expected bytes must differ from the input, or the checks below could not tell a
    // converted file from an untouched one.
    QVERIFY(expected != gb);
    QCOMPARE(ReadFile(first), expected);
    QCOMPARE(ReadFile(second), expected);
    QCOMPARE(dialogs_->shown.size(), std::size_t(2));
    const auto& done = dialogs_->shown[1];
    QCOMPARE(done.kind, U("report"));
    QCOMPARE(done.caption, U("Orvela"));
    QCOMPARE(done.text, U("编码转换完成！\n已转换 2 个文件，1 个文件未改动。") + kS2twNote);
    QVERIFY(done.details.startsWith(U("以下文件未改动：\n")));
    QVERIFY(done.details.contains(QFile::decodeName(missing.c_str())));
    QVERIFY(!done.details.contains(QFile::decodeName(first.c_str())));
    // Busy from the run to the closing of the completion box, then back.
    QVERIFY(dialogs_->busyWhileShown);
    QCOMPARE(dialogs_->cursorChanges, std::vector<bool>({true, false}));
    QCOMPARE(f.Files().Count(), 3);  // the run only reads the list
  }

  // 预览 runs what 转换 would, in the page's chosen conversion, asking nothing first: no file
  // is written (bytes, inode and time stay, nothing is added to the folder), the list stays,
  // and the report says what 转换 will do to each file. 转换 then does just that.
  void previewWritesNothingAndTellsWhatConvertWillDo_data() {
    QTest::addColumn<bool>("utf8Page");  // else GB2312 to Big5 on the conversion page
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QStringList>("whats");  // for each file in list order
    const QStringList files = {U("gbk.txt"), U("big5.txt"), U("utf8.txt"), U("ascii.txt"),
                               U("gone.txt")};
    // Conversion page, GB2312 to Big5: only gbk.txt will change; ascii.txt needs no change, and
    // the Big5, UTF-8 and missing files are left alone, three in all.
    QTest::newRow("conversion page")
        << false
        << U("预览完成：1 个文件将转换，1 个文件无需改动，3 个文件不会改动；没有写入任何文件。") +
               kS2twNote
        << QStringList({U("将转换（原编码 GBK）"), U("不会改动：看来是 Big5 文本，不是 GBK 文本"),
                        U("不会改动：是 UTF-8 文本，不是 GBK 文本"), U("无需改动（原编码 GBK）"),
                        U("不会改动：文件不存在")});
    // Own conversion from 自动检测 to UTF-8: the GBK and Big5 files will change, the UTF-8 and ASCII
    // files need none, and only the missing file is left alone; with no step, there is no note.
    QTest::newRow("UTF-8 page, own conversion")
        << true
        << U("预览完成：2 个文件将转换，2 个文件无需改动，1 个文件不会改动；没有写入任何文件。")
        << QStringList({U("将转换（原编码 GBK）"), U("将转换（原编码 Big5）"),
                        U("无需改动（原编码 UTF-8）"), U("无需改动（只有 ASCII 字符）"),
                        U("不会改动：文件不存在")});
  }

  void previewWritesNothingAndTellsWhatConvertWillDo() {
    QFETCH(bool, utf8Page);
    QFETCH(QString, summary);
    QFETCH(QStringList, whats);
    TForm1& f = *form_;
    const std::string simplified = "简体中文的编码转换，是一件要小心的事情。";
    const std::pair<const char*, std::string> files[] = {{"gbk.txt", kGbkSentence},
                                                         {"big5.txt", kBig5Sentence},
                                                         {"utf8.txt", simplified + "\n"},
                                                         {"ascii.txt", "plain\n"}};
    std::vector<std::string> paths;
    for (const auto& [name, bytes] : files) {
      paths.push_back(Temp(name));
      WriteFile(paths.back(), bytes);
    }
    paths.push_back(Temp("gone.txt"));
    for (const std::string& path : paths) f.ListModel->Append(path);
    QCOMPARE(qsizetype(paths.size()), whats.size());
    if (utf8Page)
      QTest::mouseClick(f.RbAnyEncoding, Qt::LeftButton, {}, QPoint(5, 8));  // 自动检测 to UTF-8
    else
      QTest::mouseClick(f.RbGB2Big5, Qt::LeftButton, {}, QPoint(5, 8));
    QPushButton* convert = utf8Page ? f.BtnUtf8Convert : f.BtnSc2Tc;
    auto shown = [&](std::size_t i) { return QFile::decodeName(paths[i].c_str()); };
    // Each file's bytes together with its inode and modification time, so a rewrite with the same
    // bytes would still show.
    auto state = [&] {
      std::vector<std::tuple<std::string, ino_t, time_t, long>> all;
      for (const std::string& path : paths)
        all.push_back(std::tuple_cat(std::tuple(ReadFile(path)), WriteStamp(path)));
      return all;
    };
    const auto before = state();
    // Hidden entries are included, so a temporary file left behind by a write would show up in the
    // comparison.
    const QStringList entries = QDir(dir_->path()).entryList(QDir::AllEntries | QDir::Hidden);
    const QStringList listed = ListedPaths(f);

    QTest::mouseClick(PreviewBeside(f, convert), Qt::LeftButton);
    QVERIFY(state() == before);
    QCOMPARE(QDir(dir_->path()).entryList(QDir::AllEntries | QDir::Hidden), entries);
    QCOMPARE(ListedPaths(f), listed);
    // 预览 asks nothing first: its report is the only box.
    QCOMPARE(dialogs_->shown.size(), std::size_t(1));  // no question first
    const auto& report = dialogs_->shown[0];
    QCOMPARE(report.kind, U("report"));
    QCOMPARE(report.caption, U("Orvela"));
    QCOMPARE(report.text, summary);
    QString details = U("各文件转换时将会：");
    for (std::size_t i = 0; i < paths.size(); ++i)
      details += U("\n") + shown(i) + U("：") + whats[i];
    QCOMPARE(report.details, details);
    QCOMPARE(dialogs_->cursorChanges, std::vector<bool>({true, false}));

    // 转换: each file as the preview said, and the same counts.
    dialogs_->answers = {true};
    QTest::mouseClick(convert, Qt::LeftButton);
    // Three boxes by now: the preview's report, the confirmation and the completion report.
    QCOMPARE(dialogs_->shown.size(), std::size_t(3));
    const auto& done = dialogs_->shown[2];
    const auto after = state();
    int converted = 0, leftAlone = 0;
    for (std::size_t i = 0; i < paths.size(); ++i) {
      const QString& what = whats[int(i)];
      // A file the preview said would change must have changed; one needing no change counts as
      // converted yet keeps its bytes and stamps; any other is left alone and must be named in the
      // details with the same reason, the text after the full-width colon.
      if (what.startsWith(U("将转换"))) {
        QVERIFY2(std::get<0>(after[i]) != std::get<0>(before[i]), qPrintable(shown(i)));
        ++converted;
      } else if (what.startsWith(U("无需改动"))) {
        QVERIFY2(after[i] == before[i], qPrintable(shown(i)));
        ++converted;
      } else {
        QVERIFY2(after[i] == before[i], qPrintable(shown(i)));
        QVERIFY2(done.details.contains(shown(i) + U("：") + what.mid(what.indexOf(U("：")) + 1)),
                 qPrintable(shown(i)));
        ++leftAlone;
      }
    }
    // Example, conversion page: gbk.txt and ascii.txt count as converted and the other three as
    // left alone, giving 2 and 3, followed by the s2tw note.
    QCOMPARE(
        done.text,
        U("编码转换完成！\n已转换 %1 个文件，%2 个文件未改动。").arg(converted).arg(leftAlone) +
            (utf8Page ? QString() : kS2twNote));
    QVERIFY(done.details.startsWith(U("以下文件未改动：\n")));
  }

  // "转换后保留修改时间" starts unchecked: a file converted by either page's 转换 has the
  // time of its writing; checked, it keeps the time it had. The box keeps its state from one
  // start to the next.
  void keepTimeOptionIsKeptAndUsedByEveryRun() {
    TForm1& f = *form_;
    QCOMPARE(f.ChkKeepTime->text(), U("转换后保留修改时间"));
    QCOMPARE(f.ChkKeepTime->parentWidget(), f.TabSheet5);
    QVERIFY(!f.ChkKeepTime->isChecked());
    f.PageControl2->setCurrentWidget(f.TabSheet5);
    QTest::qWait(20);
    ShowsEachWidgetApart(f.TabSheet5);
    if (QTest::currentTestFailed()) return;
    for (QCheckBox* box : {f.ChkByChar, f.ChkCheckEncoding, f.ChkKeepTime})
      QVERIFY2(ShowsCaptionWhole(box), qPrintable(box->text()));
    QVERIFY(f.ChkKeepTime->geometry().top() > f.lblChkAlterTag->geometry().bottom());

    const std::string file = Temp("a.txt");
    const std::string gbk = kGbkSentence;
    // utimensat takes the access time first and the modification time second, so old[1] is the
    // modification time the checks look for.
    const timespec old[2] = {{1000000000, 123456789}, {1200000000, 987654321}};
    // Whether the file, given an old time, was converted by the page's 转换 and kept that time.
    auto convert = [&](TForm1& form, bool utf8Page) {
      WriteFile(file, gbk);
      ::utimensat(AT_FDCWD, file.c_str(), old, 0);
      form.ListModel->Clear();
      form.ListModel->Append(file);
      if (utf8Page) {
        form.RbAnyEncoding->setChecked(true);  // 自动检测 to UTF-8
      } else {
        form.RbGB2Big5->setChecked(true);
      }
      dialogs_->answers = {true};
      QTest::mouseClick(utf8Page ? form.BtnUtf8Convert : form.BtnSc2Tc, Qt::LeftButton);
      struct stat st {};
      ::stat(file.c_str(), &st);
      return std::pair(ReadFile(file) != gbk,
                       st.st_mtim.tv_sec == old[1].tv_sec && st.st_mtim.tv_nsec == old[1].tv_nsec);
    };
    // Unchecked, a run on either page converts the file and gives it the time of its writing.
    for (bool utf8Page : {false, true}) QCOMPARE(convert(f, utf8Page), std::pair(true, false));
    QTest::mouseClick(f.ChkKeepTime, Qt::LeftButton, {}, QPoint(8, 10));  // on the box
    QVERIFY(f.ChkKeepTime->isChecked());
    for (bool utf8Page : {false, true}) QCOMPARE(convert(f, utf8Page), std::pair(true, true));
    {
      TForm1 again;
      QVERIFY(again.ChkKeepTime->isChecked());
      QCOMPARE(convert(again, false), std::pair(true, true));
      // The second window unchecks the box, so the third starts unchecked.
      again.ChkKeepTime->click();
    }
    TForm1 third;
    QVERIFY(!third.ChkKeepTime->isChecked());
    QCOMPARE(convert(third, true), std::pair(true, false));
  }

  // One box per direction on the options page, offering each configuration by its caption,
  // each direction's default first; the choices are kept from one start to the next.
  void chineseChoicesAreOfferedAndKept() {
    TForm1& f = *form_;
    const std::tuple<QLabel*, QComboBox*, const char*, QStringList> boxes[] = {
        {f.lblToTraditional,
         f.CbToTraditional,
         "简体转繁体：",
         {U("台湾正体"), U("台湾正体及台湾用词"), U("香港繁体"), U("香港繁体及香港用词"),
          U("OpenCC 标准繁体")}},
        {f.lblToSimplified,
         f.CbToSimplified,
         "繁体转简体：",
         {U("从台湾正体"), U("从台湾正体，转为大陆用词"), U("从香港繁体"),
          U("从香港繁体，转为大陆用词"), U("从 OpenCC 标准繁体")}}};
    for (const auto& [label, box, caption, items] : boxes) {
      QCOMPARE(label->text(), U(caption));
      QCOMPARE(label->buddy(), box);
      QCOMPARE(box->parentWidget(), f.TabSheet5);
      QCOMPARE(Items(box), items);
      QCOMPARE(box->currentIndex(), 0);
      // Each box is at least as wide as it asks to be, so the longest caption is shown whole.
      QVERIFY(box->width() >= box->sizeHint().width());  // each caption whole
    }
    QCOMPARE(f.ChosenVariants().toTraditional, &orvela::kS2tw);
    QCOMPARE(f.ChosenVariants().toSimplified, &orvela::kTw2s);
    f.PageControl2->setCurrentWidget(f.TabSheet5);
    QTest::qWait(20);
    ShowsEachWidgetApart(f.TabSheet5);
    if (QTest::currentTestFailed()) return;

    // Choices made in the first window reach the second through the saved options, and a change in
    // the second reaches the third.
    Pick(f.CbToTraditional, U("香港繁体及香港用词"));
    Pick(f.CbToSimplified, U("从台湾正体，转为大陆用词"));
    {
      TForm1 again;
      QCOMPARE(again.ChosenVariants().toTraditional, &orvela::kS2hkp);
      QCOMPARE(again.ChosenVariants().toSimplified, &orvela::kTw2sp);
      Pick(again.CbToTraditional, U("台湾正体"));
    }
    TForm1 third;
    QCOMPARE(third.CbToTraditional->currentText(), U("台湾正体"));
    QCOMPARE(third.CbToSimplified->currentText(), U("从台湾正体，转为大陆用词"));
  }

  // The configuration chosen for a direction is what every run and preview with a step of that
  // direction converts with, on both pages and in the UTF-8 page's own conversion; the report
  // names it.
  void chineseChoicesApplyToEveryRun_data() {
    // -1 is not a mode: it selects the own conversion row with GBK as the source and the step
    // named in the next column.
    QTest::addColumn<int>("mode");             // -1: the UTF-8 page's own conversion, GBK to UTF-8
    QTest::addColumn<QString>("chineseStep");  // the own conversion's
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QString>("note");
    using M = orvela::ConversionMode;
    const QString s2twp = U("\n繁简转换：台湾正体及台湾用词（s2twp）");
    const QString tw2sp = U("\n繁简转换：从台湾正体，转为大陆用词（tw2sp）");
    // 软件和鼠标 in GBK; 軟體和滑鼠 in Big5.
    const QByteArray gbk = "\xC8\xED\xBC\xFE\xBA\xCD\xCA\xF3\xB1\xEA";
    const QByteArray big5 = "\xB3\x6E\xC5\xE9\xA9\x4D\xB7\xC6\xB9\xAB";
    QTest::newRow("utf8s2t") << int(M::RbUtf8Sc2Tc) << QString() << QByteArray("软件和鼠标")
                             << QByteArray("軟體和滑鼠") << s2twp;
    QTest::newRow("gb2big5") << int(M::RbGB2Big5) << QString() << gbk << big5 << s2twp;
    QTest::newRow("utf8t2s") << int(M::RbUtf8Tc2Sc) << QString() << QByteArray("滑鼠和軟體")
                             << QByteArray("鼠标和软件") << tw2sp;
    QTest::newRow("own conversion")
        << -1 << U("简体转为繁体") << gbk << QByteArray("軟體和滑鼠") << s2twp;
    // A mode without a step converts unaffected by the chosen configurations and adds no note.
    QTest::newRow("no step") << int(M::RbGB2Utf8) << QString() << gbk << QByteArray("软件和鼠标")
                             << QString();
  }

  void chineseChoicesApplyToEveryRun() {
    QFETCH(int, mode);
    QFETCH(QString, chineseStep);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, output);
    QFETCH(QString, note);
    TForm1& f = *form_;
    Pick(f.CbToTraditional, U("台湾正体及台湾用词"));
    Pick(f.CbToSimplified, U("从台湾正体，转为大陆用词"));
    QPushButton* convert = f.BtnUtf8Convert;
    // For the own conversion, picking the source and the step chooses the row and leaves convert
    // at BtnUtf8Convert; otherwise the mode's radio is checked and its page's button is used.
    if (mode < 0) {
      Pick(f.CbAnySource, U("GBK"));
      Pick(f.CbAnyChinese, chineseStep);
    } else {
      const auto [radio, button] = ModeControls(f, static_cast<orvela::ConversionMode>(mode));
      radio->setChecked(true);
      convert = button;
    }
    const std::string file = Temp("a.txt");
    WriteFile(file, input.toStdString());
    f.ListModel->Append(file);
    // The preview leaves the file as it was, and its report already ends with the note of the
    // configuration 转换 will use.
    QTest::mouseClick(PreviewBeside(f, convert), Qt::LeftButton);
    QCOMPARE(ReadFile(file), input.toStdString());
    QVERIFY2(dialogs_->shown.back().text.endsWith(U("没有写入任何文件。") + note),
             qPrintable(dialogs_->shown.back().text));
    dialogs_->answers = {true};
    QTest::mouseClick(convert, Qt::LeftButton);
    QCOMPARE(ReadFile(file), output.toStdString());
    QCOMPARE(dialogs_->shown.back().text, U("编码转换完成！") + note);
  }

  // The user's dictionary: chosen through the Open dialog, shown by its file's name, kept from
  // one start to the next, and put on top of the configuration chosen in every run with a
  // simplified/traditional step, until 不用词典.
  void dictionaryIsChosenKeptAndUsed() {
    TForm1& f = *form_;
    QCOMPARE(f.lblDictionary->text(), U("用户词典："));
    QCOMPARE(f.BtnChooseDictionary->text(), U("选择词典…"));
    QCOMPARE(f.BtnNoDictionary->text(), U("不用词典"));
    QCOMPARE(f.lblDictionaryName->text(), U("（不用）"));
    QVERIFY(!f.BtnNoDictionary->isEnabled());
    const std::string words = Temp("我的词典.txt");
    // One tab-separated entry mapping 软件 to itself, so with the dictionary on top of the
    // configuration the word stays simplified while the rest converts.
    WriteFile(words, "软件\t软件\n");
    const std::string file = Temp("a.txt");
    // A run of utf8s2t over 软件和鼠标: what it wrote and the report's note.
    auto convert = [&](TForm1& form) {
      WriteFile(file, "软件和鼠标");
      form.ListModel->Clear();
      form.ListModel->Append(file);
      form.RbUtf8Sc2Tc->setChecked(true);
      dialogs_->answers = {true};
      QTest::mouseClick(form.BtnUtf8Convert, Qt::LeftButton);
      const QString text = dialogs_->shown.back().text;
      // The report's text after its first line break: the note line, without the completion
      // message.
      return std::pair(QString::fromStdString(ReadFile(file)), text.mid(text.indexOf('\n') + 1));
    };

    // The first choice is cancelled and changes nothing; the second picks the dictionary.
    dialogs_->files = {std::nullopt, words};
    QTest::mouseClick(f.BtnChooseDictionary, Qt::LeftButton);  // cancelled: nothing changes
    QCOMPARE(f.lblDictionaryName->text(), U("（不用）"));
    QTest::mouseClick(f.BtnChooseDictionary, Qt::LeftButton);
    QCOMPARE(f.lblDictionaryName->text(), U("我的词典.txt"));
    QVERIFY(f.BtnNoDictionary->isEnabled());
    // Under the default 台湾正体 only 标 changes, to 標; with 台湾正体及台湾用词 鼠标 becomes 滑鼠, and 软件 stays
    // because the dictionary keeps it.
    QCOMPARE(convert(f),
             std::pair(U("软件和鼠標"), U("繁简转换：台湾正体（s2tw），用户词典：我的词典.txt")));
    Pick(f.CbToTraditional, U("台湾正体及台湾用词"));
    QCOMPARE(convert(f).first, U("软件和滑鼠"));  // on top of the configuration chosen
    {
      TForm1 again;
      QCOMPARE(again.lblDictionaryName->text(), U("我的词典.txt"));
      QCOMPARE(again.DictionaryFile(), words);
      QCOMPARE(convert(again).first, U("软件和滑鼠"));
      // The next choice starts in the dictionary's folder.
      QTest::mouseClick(again.BtnChooseDictionary, Qt::LeftButton);
      // The next Open dialog starts in the dictionary's folder, given with its trailing '/'.
      QCOMPARE(dialogs_->startFolders.back(), words.substr(0, words.rfind('/') + 1));
      QTest::mouseClick(again.BtnNoDictionary, Qt::LeftButton);
      QCOMPARE(again.lblDictionaryName->text(), U("（不用）"));
      QVERIFY(!again.BtnNoDictionary->isEnabled());
      // After 不用词典 the configuration alone applies, and 软件 becomes 軟體.
      QCOMPARE(convert(again).first, U("軟體和滑鼠"));
    }
    TForm1 third;
    QCOMPARE(third.lblDictionaryName->text(), U("（不用）"));
    QCOMPARE(third.DictionaryFile(), std::string());
  }

  // A dictionary that cannot be used is said in the error box, before the question and before
  // anything is read; nothing is converted. A run without a simplified/traditional step does
  // not need it.
  void aBrokenDictionaryConvertsNothing_data() {
    // An empty value writes no file, so the dictionary chosen below does not exist.
    QTest::addColumn<QByteArray>("dictionary");  // empty: no such file
    QTest::addColumn<QString>("error");
    QTest::newRow("no tab") << QByteArray("软件 软件\n") << U("第 1 行没有制表符分隔词语和替换词");
    QTest::newRow("missing") << QByteArray() << U("Cannot open file ");
  }

  void aBrokenDictionaryConvertsNothing() {
    QFETCH(QByteArray, dictionary);
    QFETCH(QString, error);
    TForm1& f = *form_;
    const std::string words = Temp("words.txt");
    if (!dictionary.isEmpty()) WriteFile(words, dictionary.toStdString());
    dialogs_->files = {words};
    QTest::mouseClick(f.BtnChooseDictionary, Qt::LeftButton);
    const std::string file = Temp("a.txt");
    WriteFile(file, kGbkSentence);
    f.ListModel->Append(file);
    f.RbGB2Big5->setChecked(true);
    // The same error stops both 预览 and 转换; the queued yes is left unused, since the error box is
    // the only box shown.
    for (QPushButton* button : {f.BtnPreview, f.BtnSc2Tc}) {
      dialogs_->shown.clear();
      dialogs_->answers = {true};
      QTest::mouseClick(button, Qt::LeftButton);
      QCOMPARE(dialogs_->shown.size(), std::size_t(1));
      QCOMPARE(dialogs_->shown[0].icon, DialogHost::Icon::Stop);
      QVERIFY2(dialogs_->shown[0].text.contains(error), qPrintable(dialogs_->shown[0].text));
      QVERIFY(dialogs_->shown[0].text.contains(U("words.txt")));
      QCOMPARE(ReadFile(file), kGbkSentence);
      // No run is left marked as going on after the error.
      QVERIFY(!f.Running());
    }
    // GB to UTF-8 has no step, so the broken dictionary is never read and the run completes.
    f.RbGB2Utf8->setChecked(true);  // no simplified/traditional step
    dialogs_->answers = {true};
    QTest::mouseClick(f.BtnUtf8Convert, Qt::LeftButton);
    QCOMPARE(dialogs_->shown.back().text, U("编码转换完成！"));
    QVERIFY(ReadFile(file) != kGbkSentence);
  }

  void convertWriteFailureEndsTheRunThroughTheErrorDisplay() {
    TForm1& f = *form_;
    const std::string gb = "\xBA\xBA\xD7\xD6";
    std::vector<std::string> files;
    for (const char* name : {"1.txt", "2.txt", "3.txt", "4.txt", "5.txt"}) {
      files.push_back(Temp(name));
      WriteFile(files.back(), gb);
      f.ListModel->Append(files.back());
    }
    // Writes to the third file are set to fail: the first two files are converted, the failure
    // ends the run, and the third to fifth keep their bytes.
    orvela::FailWritesAfterForTesting(0, files[2]);
    f.RbGB2GBK->setChecked(true);
    dialogs_->answers = {true};
    QTest::mouseClick(f.BtnSc2Tc, Qt::LeftButton);
    const std::string expected = orvela::ApplyMode(orvela::ConversionMode::RbGB2GBK, gb);
    QCOMPARE(ReadFile(files[0]), expected);
    QCOMPARE(ReadFile(files[1]), expected);
    for (int i = 2; i < 5; ++i) QCOMPARE(ReadFile(files[i]), gb);
    QCOMPARE(dialogs_->shown.size(), std::size_t(2));
    const auto& error = dialogs_->shown[1];
    QCOMPARE(error.icon, DialogHost::Icon::Stop);
    QCOMPARE(error.caption, U("Orvela"));
    // The write error is shown in the stop box, ending in a full stop.
    QCOMPARE(error.text, U("Cannot create file ") + QFile::decodeName(files[2].c_str()) +
                             U(": No space left on device."));
    // The cursor came back before the error box showed.
    QVERIFY(!dialogs_->busyWhileShown);
    QCOMPARE(dialogs_->cursorChanges, std::vector<bool>({true, false}));
  }

  // Three GBK files listed for a run in the mode, and what each becomes.
  std::vector<std::string> ListForRun(
      std::string& converted, orvela::ConversionMode mode = orvela::ConversionMode::RbGB2GBK) {
    // Each of the three files starts with the same bytes, and converted receives what ApplyMode
    // makes of them, so callers check each file against it.
    const std::string gb = "\xBA\xBA\xD7\xD6";  // 汉字
    converted = orvela::ApplyMode(mode, gb);
    std::vector<std::string> files;
    for (const char* name : {"1.txt", "2.txt", "3.txt"}) {
      files.push_back(Temp(name));
      WriteFile(files.back(), gb);
      form_->ListModel->Append(files.back());
    }
    // The mode is chosen and a yes queued for the confirmation, so a click on the page's button
    // starts the run directly.
    ModeControls(*form_, mode).first->setChecked(true);
    dialogs_->answers = {true};
    return files;
  }

  // While a file is converted (or previewed) the panels show it and the share of bytes done,
  // and only closing is enabled; afterwards the panels are empty and everything is enabled
  // again. Either page's buttons start such a run.
  void convertShowsProgressWithOnlyClosingEnabled_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("preview");
    QTest::newRow("conversion page") << int(orvela::ConversionMode::RbGB2GBK) << false;
    QTest::newRow("UTF-8 page") << int(orvela::ConversionMode::RbGB2Utf8) << false;
    QTest::newRow("conversion page, preview") << int(orvela::ConversionMode::RbGB2GBK) << true;
    QTest::newRow("UTF-8 page, preview") << int(orvela::ConversionMode::RbGB2Utf8) << true;
  }

  void convertShowsProgressWithOnlyClosingEnabled() {
    QFETCH(int, mode);
    QFETCH(bool, preview);
    TForm1& f = *form_;
    std::string converted;
    const auto chosen = static_cast<orvela::ConversionMode>(mode);
    const std::vector<std::string> files = ListForRun(converted, chosen);
    QStringList panels;
    QList<bool> enabled;
    // The handler runs as each file starts and records the two panels and eight enabled flags at
    // that moment.
    connect(&f, &TForm1::RunFileStarted, &f, [&](int, int) {
      panels << f.StatusPanel1->text() + U(" | ") + f.StatusPanel2->text();
      enabled << f.ListBox1->isEnabled() << f.BtnSc2Tc->isEnabled() << f.BtnUtf8Convert->isEnabled()
              << f.BtnPreview->isEnabled() << f.BtnUtf8Preview->isEnabled()
              << f.BtnAddFile->isEnabled() << f.BtnExit->isEnabled() << f.X1->isEnabled();
    });
    QPushButton* convert = ModeControls(f, chosen).second;
    QTest::mouseClick(preview ? PreviewBeside(f, convert) : convert, Qt::LeftButton);
    const QString doing = preview ? U("正在预览 ") : U("正在转换 ");
    // The share is of bytes done before the file, over three equal files: 0, then 100 / 3 = 33,
    // then 200 / 3 = 66, rounded down.
    QCOMPARE(panels,
             QStringList({doing + U("1/3：") + QFile::decodeName(files[0].c_str()) + U(" | 0%"),
                          doing + U("2/3：") + QFile::decodeName(files[1].c_str()) + U(" | 33%"),
                          doing + U("3/3：") + QFile::decodeName(files[2].c_str()) + U(" | 66%")}));
    // Eight flags for each of three files; in each group only the exit button and the exit menu
    // item are enabled.
    QCOMPARE(enabled.size(), 24);
    for (int i = 0; i < enabled.size(); i += 8)
      QCOMPARE(enabled.mid(i, 8),
               QList<bool>({false, false, false, false, false, false, true, true}));
    QCOMPARE(f.StatusPanel1->text(), QString());
    QCOMPARE(f.StatusPanel2->text(), QString());
    QVERIFY(f.ListBox1->isEnabled() && f.BtnSc2Tc->isEnabled() && f.BtnUtf8Convert->isEnabled() &&
            f.BtnPreview->isEnabled() && f.BtnUtf8Preview->isEnabled() &&
            f.BtnAddFile->isEnabled());
    for (const std::string& file : files)
      QCOMPARE(ReadFile(file), preview ? std::string("\xBA\xBA\xD7\xD6") : converted);
    QCOMPARE(dialogs_->shown.back().text,
             (preview ? U("预览完成：3 个文件将转换，0 个文件无需改动，0 个文件不会改动；"
                          "没有写入任何文件。")
                      : U("编码转换完成！")) +
                 (orvela::RowOf(chosen).chinese ? kS2twNote : QString()));
  }

  // Esc while the first file is converted: that file is finished, the rest are not reached and
  // the completion message names them. A preview stops the same way, and says so.
  void escapeStopsTheRunAfterTheFileBeingWritten_data() {
    QTest::addColumn<bool>("preview");
    QTest::newRow("convert") << false;
    QTest::newRow("preview") << true;
  }

  void escapeStopsTheRunAfterTheFileBeingWritten() {
    QFETCH(bool, preview);
    TForm1& f = *form_;
    std::string converted;
    const std::vector<std::string> files = ListForRun(converted);
    // Esc is sent as the first file starts; that file is still finished before the run stops.
    connect(&f, &TForm1::RunFileStarted, &f, [&](int k, int) {
      if (k == 1) QTest::keyClick(&f, Qt::Key_Escape);
    });
    QTest::mouseClick(preview ? f.BtnPreview : f.BtnSc2Tc, Qt::LeftButton);
    // Converting writes the first file; a preview leaves it as it was, as it leaves the two files
    // never reached.
    QCOMPARE(ReadFile(files[0]), preview ? std::string("\xBA\xBA\xD7\xD6") : converted);
    QCOMPARE(ReadFile(files[1]), std::string("\xBA\xBA\xD7\xD6"));
    QCOMPARE(ReadFile(files[2]), std::string("\xBA\xBA\xD7\xD6"));
    auto shown = [&](std::size_t i) { return QFile::decodeName(files[i].c_str()); };
    if (preview) {
      QCOMPARE(dialogs_->shown.back().text,
               U("预览已停止：1 个文件将转换，0 个文件无需改动，0 个文件不会改动；"
                 "没有写入任何文件。") +
                   kS2twNote);
      QCOMPARE(dialogs_->shown.back().details,
               U("各文件转换时将会：\n") + shown(0) + U("：将转换（原编码 GBK）\n\n") +
                   U("以下文件未预览：\n") + shown(1) + U("\n") + shown(2));
    } else {
      QCOMPARE(dialogs_->shown.back().text, U("编码转换已停止，已转换 1 个文件。") + kS2twNote);
      QCOMPARE(dialogs_->shown.back().details,
               U("以下文件未转换：\n") + shown(1) + U("\n") + shown(2));
    }
    QCOMPARE(f.StatusPanel1->text(), QString());
    QCOMPARE(f.StatusPanel2->text(), QString());
    QVERIFY(f.isVisible());
  }

  // Closing during a run waits for the file being written, saves the type list and ends,
  // without a completion message.
  void closingDuringARunFinishesTheFileSavesAndEnds_data() {
    // Reuses the three ways of closing: tool button, menu and frame.
    everyWayOfClosingSavesTheTypeList_data();
  }
  void closingDuringARunFinishesTheFileSavesAndEnds() {
    QFETCH(int, way);
    TForm1& f = *form_;
    std::string converted;
    const std::vector<std::string> files = ListForRun(converted);
    const std::string typeList = Temp("varu_ext.txt");
    // The window is closed as the second file starts: files 0 and 1 are written, file 2 is not
    // reached, and only the confirmation was shown.
    connect(&f, &TForm1::RunFileStarted, &f, [&](int k, int) {
      if (k == 2) CloseBy(f, way);
    });
    QTest::mouseClick(f.BtnSc2Tc, Qt::LeftButton);
    QCOMPARE(ReadFile(files[0]), converted);
    QCOMPARE(ReadFile(files[1]), converted);
    QCOMPARE(ReadFile(files[2]), std::string("\xBA\xBA\xD7\xD6"));
    QVERIFY(!f.isVisible());
    QVERIFY(std::filesystem::exists(typeList));
    QCOMPARE(dialogs_->shown.size(), std::size_t(1));  // the confirmation only
  }

  void convertReadsTheOptionFromTheCheckBox_data() {
    QTest::addColumn<int>("clicks");
    QTest::addColumn<bool>("rewritten");
    QTest::addColumn<bool>("ownConversion");  // GBK to Big5 on the UTF-8 page
    // Zero clicks leave the option partially checked, one click checks it and two uncheck it; only
    // unchecked keeps the gb2312 tag.
    QTest::newRow("indeterminate") << 0 << true << false;
    QTest::newRow("checked") << 1 << true << false;
    QTest::newRow("unchecked") << 2 << false << false;
    QTest::newRow("own conversion, indeterminate") << 0 << true << true;
    QTest::newRow("own conversion, unchecked") << 2 << false << true;
  }

  void convertReadsTheOptionFromTheCheckBox() {
    QFETCH(int, clicks);
    QFETCH(bool, rewritten);
    QFETCH(bool, ownConversion);
    TForm1& f = *form_;
    const std::string page = Temp("page.htm");
    WriteFile(page,
              "<html>\r\n<meta http-equiv=Content-Type content=text/html;charset=gb2312>\r\n");
    f.ListModel->Append(page);
    // The clicks go to the box while the options page is in the background; they change its state
    // all the same.
    for (int i = 0; i < clicks; ++i) QTest::mouseClick(f.ChkAlterTag, Qt::LeftButton);
    f.RbGB2Big5->setChecked(true);
    if (ownConversion) {
      Pick(f.CbAnySource, U("GBK"));
      Pick(f.CbAnyTarget, U("Big5"));
    }
    dialogs_->answers = {true};
    QTest::mouseClick(ownConversion ? f.BtnUtf8Convert : f.BtnSc2Tc, Qt::LeftButton);
    QCOMPARE(ReadFile(page).find("big5") != std::string::npos, rewritten);
    QCOMPARE(ReadFile(page).find("gb2312") != std::string::npos, !rewritten);
  }

  // Phrase-aware unless "逐字转换（不按词语）" is checked; the box keeps its state
  // from one start to the next.
  void byCharacterOptionIsKeptAndUsedByTheRun() {
    TForm1& f = *form_;
    QCOMPARE(f.ChkByChar->text(), U("逐字转换（不按词语）"));
    QCOMPARE(f.ChkByChar->parentWidget(), f.TabSheet5);
    QVERIFY(f.ChkByChar->geometry().top() > f.lblChkAlterTag->geometry().bottom());
    QVERIFY(!f.ChkByChar->isChecked());
    const std::string file = Temp("hair.txt");
    const std::string simplified = "\xCD\xB7\xB7\xA2";  // 头发
    auto convert = [&](TForm1& form) {
      WriteFile(file, simplified);
      form.ListModel->Append(file);
      form.RbGB2GBK->setChecked(true);
      dialogs_->answers = {true};
      QTest::mouseClick(form.BtnSc2Tc, Qt::LeftButton);
      return ReadFile(file);
    };
    // By phrase, 头发 becomes 頭髮; with 逐字转换 on, the second character is taken alone and becomes 發.
    QCOMPARE(convert(f), std::string("\xEE\x5E\xF3\x8C"));  // 頭髮
    f.PageControl2->setCurrentWidget(f.TabSheet5);
    QTest::mouseClick(f.ChkByChar, Qt::LeftButton, {}, QPoint(8, 10));  // on the box
    QVERIFY(f.ChkByChar->isChecked());
    {
      TForm1 again;
      QVERIFY(again.ChkByChar->isChecked());
      QCOMPARE(convert(again), std::string("\xEE\x5E\xB0\x6C"));  // 頭發, character by character
      // Unchecked again in the second window, so the third starts unchecked.
      again.ChkByChar->click();
    }
    TForm1 third;
    QVERIFY(!third.ChkByChar->isChecked());
  }

  // "转换前检查文件编码（推荐）" starts checked and leaves a Big5 file alone in a GBK
  // mode, naming it; unchecked, the file is converted. The box keeps its state.
  void encodingCheckOptionIsKeptAndUsedByTheRun() {
    TForm1& f = *form_;
    QCOMPARE(f.ChkCheckEncoding->text(), U("转换前检查文件编码（推荐）"));
    QCOMPARE(f.ChkCheckEncoding->parentWidget(), f.TabSheet5);
    QVERIFY(!f.ChkCheckEncoding->geometry().intersects(f.ChkByChar->geometry()));
    QVERIFY(f.ChkCheckEncoding->isChecked());
    const std::string file = Temp("big5.txt");
    // 繁體中文的編碼轉換，是一件要小心的事情。 twice, in Big5
    const std::string line =
        "\xC1\x63\xC5\xE9\xA4\xA4\xA4\xE5\xAA\xBA\xBD\x73\xBD\x58\xC2\xE0\xB4\xAB\xA1\x41\xAC\x4F"
        "\xA4\x40\xA5\xF3\xAD\x6E\xA4\x70\xA4\xDF\xAA\xBA\xA8\xC6\xB1\xA1\xA1\x43";
    const std::string big5 = line + line;
    WriteFile(file, big5);
    f.ListModel->Append(file);
    f.RbGB2GBK->setChecked(true);
    dialogs_->answers = {true};
    QTest::mouseClick(f.BtnSc2Tc, Qt::LeftButton);
    // With the check on, the Big5 file keeps its bytes in a GBK mode, and the details name the
    // reason.
    QCOMPARE(ReadFile(file), big5);
    QVERIFY(dialogs_->shown.back().details.contains(U("看来是 Big5 文本，不是 GBK 文本")));
    f.PageControl2->setCurrentWidget(f.TabSheet5);
    QTest::mouseClick(f.ChkCheckEncoding, Qt::LeftButton, {}, QPoint(8, 10));  // on the box
    QVERIFY(!f.ChkCheckEncoding->isChecked());
    dialogs_->answers = {true};
    QTest::mouseClick(f.BtnSc2Tc, Qt::LeftButton);
    QVERIFY(ReadFile(file) != big5);
    {
      TForm1 again;
      QVERIFY(!again.ChkCheckEncoding->isChecked());
      // The second window checks the box again, so the third starts checked.
      again.ChkCheckEncoding->click();
    }
    TForm1 third;
    QVERIFY(third.ChkCheckEncoding->isChecked());
  }

  // Nothing is lost without a word. A Big5 file holding a pair Big5 reads as private use
  // (电梯's 𨋢, HKSCS 0x9DF2) is left alone, naming it and Big5-HKSCS; unchecked, the check
  // lets it be converted as before, and its "?" is reported. A GBK character Big5 lacks
  // (镕) becomes "?", the file is converted and listed under its own heading.
  void nothingIsLostWithoutAWord() {
    TForm1& f = *form_;
    const std::string hkscs = Temp("hkscs.txt"), gbk = Temp("gbk.txt");
    // 香港, a line break and 電梯𨋢 (HKSCS 0x9DF2) in Big5
    const std::string big5 = "\xAD\xBB\xB4\xE4\n\xB9\x71\xB1\xE8\x9D\xF2\n";
    WriteFile(hkscs, big5);
    f.ListModel->Append(hkscs);
    f.RbBig52GB->setChecked(true);
    dialogs_->answers = {true};
    QTest::mouseClick(f.BtnSc2Tc, Qt::LeftButton);
    // The pair read as private use stops the file before anything is written; the report gives the
    // count, the line and the bytes of the first such pair, and names Big5-HKSCS.
    QCOMPARE(ReadFile(hkscs), big5);
    QCOMPARE(dialogs_->shown.back().text,
             U("编码转换完成！\n已转换 0 个文件，1 个文件未改动。") + kTw2sNote);
    QVERIFY(dialogs_->shown.back().details.endsWith(
        U("：含有 1 处 Big5 读作私用区字符的字节，第一处是第 2 行的 0x9D 0xF2，可能是 "
          "Big5-HKSCS 文本")));

    f.PageControl2->setCurrentWidget(f.TabSheet5);
    QTest::mouseClick(f.ChkCheckEncoding, Qt::LeftButton, {}, QPoint(8, 10));
    QVERIFY(!f.ChkCheckEncoding->isChecked());
    f.PageControl2->setCurrentWidget(f.TabSheet6);
    dialogs_->answers = {true};
    QTest::mouseClick(f.BtnSc2Tc, Qt::LeftButton);
    // With the check off the file is converted, the pair becoming "?", and the file is listed with
    // the private-use character that GBK lacks.
    QCOMPARE(ReadFile(hkscs), std::string("\xCF\xE3\xB8\xDB\n\xB5\xE7\xCC\xDD?\n"));
    QCOMPARE(dialogs_->shown.back().text,
             U("编码转换完成！\n1 个文件中有目标编码没有的字符，已写成“?”。") + kTw2sNote);
    QVERIFY(dialogs_->shown.back().details.startsWith(
        U("以下文件已转换，但目标编码中没有的字符写成了“?”：\n")));
    QVERIFY(dialogs_->shown.back().details.endsWith(
        U("：含有 1 个 GBK 中没有的字符，第一个是第 2 行的“\uECD4”（U+ECD4）")));

    f.ListModel->Clear();
    WriteFile(gbk, "\xB5\xDA\xD2\xBB\n\xE9\x46\n");  // 第一, a line break and 镕 in GBK
    f.ListModel->Append(gbk);
    f.RbGBK2Big5->setChecked(true);
    dialogs_->answers = {true};
    QTest::mouseClick(f.BtnSc2Tc, Qt::LeftButton);
    // A GBK character Big5 lacks becomes "?"; the file is still converted and is listed under the
    // heading of files with such characters.
    QCOMPARE(ReadFile(gbk), std::string("\xB2\xC4\xA4\x40\n?\n"));
    QCOMPARE(dialogs_->shown.back().text,
             U("编码转换完成！\n1 个文件中有目标编码没有的字符，已写成“?”。"));
    QCOMPARE(dialogs_->shown.back().details,
             U("以下文件已转换，但目标编码中没有的字符写成了“?”：\n") +
                 QFile::decodeName(gbk.c_str()) +
                 U("：含有 1 个 Big5 中没有的字符，第一个是第 2 行的“镕”（U+9555）"));
  }

  // The list shows a name in GBK, Big5 or neither as text a person can read; the
  // listed path keeps its bytes.
  void namesAreShownDecoded() {
    TForm1& f = *form_;
    // Temp("x") without its last character is the folder path with its trailing '/'.
    const std::string folder = Temp("x").substr(0, Temp("x").size() - 1);     // ends with '/'
    const std::string gbk = folder + "\xBC\xF2\xCC\xE5\xD6\xD0\xCE\xC4.txt";  // 简体中文
    const std::string odd = folder + "\x81 x.txt";
    f.ListModel->Append(gbk);
    f.ListModel->Append(odd);
    auto shown = [&](int row) {
      return f.ListModel->data(f.ListModel->index(row), Qt::DisplayRole).toString();
    };
    QVERIFY(shown(0).endsWith(U("简体中文.txt")));
    // A byte no decoding takes is shown as \x81 in the name, while the listed path keeps the raw
    // byte.
    QVERIFY(shown(1).endsWith(U("\\x81 x.txt")));
    QCOMPARE(f.Files().Path(0), gbk);
    QCOMPARE(f.Files().Path(1), odd);
  }

  // Yes on the open-file question with no program for the file: an error box names it.
  void aFileNoProgramOpensIsNamedInAnErrorBox() {
    TForm1& f = *form_;
    const std::string file = Temp("a.txt");
    f.ListModel->Append(file);
    // The double-click handler is called directly, so the current item is set on the list by hand
    // first.
    f.ListModel->List().SetCurrent(0);
    // The scripted host reports that nothing can open the file, after the open was attempted.
    dialogs_->openable = false;
    dialogs_->answers = {true};
    f.ListBox1DblClick();
    QCOMPARE(dialogs_->opened, std::vector<std::string>{file});
    QCOMPARE(dialogs_->shown.size(), std::size_t(2));
    QCOMPARE(dialogs_->shown[1].icon, DialogHost::Icon::Stop);
    QCOMPARE(dialogs_->shown[1].text,
             U("无法打开文件“") + QString::fromStdString(file) + U("”：没有能打开它的程序。"));
  }

  // The Open dialog starts in the folder of the last file added through it, also
  // after a new start.
  void theOpenDialogStartsWhereTheLastFileCameFrom() {
    TForm1& f = *form_;
    dialogs_->files = {std::string("/texts/old/a.txt"), std::nullopt};
    QTest::mouseClick(f.BtnAddFile, Qt::LeftButton);
    QTest::mouseClick(f.BtnAddFile, Qt::LeftButton);  // cancelled: the folder stays
    {
      TForm1 again;
      dialogs_->files = {std::string("/texts/new/b.txt")};
      again.BtnAddFileClick();
    }
    TForm1 third;
    third.BtnAddFileClick();
    // The first dialog starts with no folder; the cancelled one keeps /texts/old/; the second
    // window starts there too, and its pick of /texts/new/ is where the third starts.
    QCOMPARE(dialogs_->startFolders,
             (std::vector<std::string>{"", "/texts/old/", "/texts/old/", "/texts/new/"}));
  }

  void linksOpenTheBundledPages() {
    TForm1& f = *form_;
    f.PageControl2->setCurrentWidget(f.TabSheet7);
    QTest::mouseClick(f.lblHome, Qt::LeftButton);
    QTest::mouseClick(f.ToolButton1, Qt::LeftButton);
    QCOMPARE(dialogs_->opened.size(), std::size_t(2));
    const std::string home = ReadFile(dialogs_->opened[0]);
    const std::string encodings = ReadFile(dialogs_->opened[1]);
    // The home link opens a bundled index.html; the tool button opens a page naming the three
    // encodings.
    QVERIFY(dialogs_->opened[0].ends_with("index.html"));
    QVERIFY(home.find("<html") != std::string::npos && home.find("Orvela") != std::string::npos);
    QVERIFY(encodings.find("GB2312") != std::string::npos &&
            encodings.find("Big5") != std::string::npos &&
            encodings.find("GBK") != std::string::npos);
    QVERIFY(dialogs_->shown.empty());
  }

  void everyWayOfClosingSavesTheTypeList_data() {
    QTest::addColumn<int>("way");
    QTest::newRow("tool button") << 0;
    QTest::newRow("menu") << 1;
    QTest::newRow("frame") << 2;
  }

  void everyWayOfClosingSavesTheTypeList() {
    QFETCH(int, way);
    TForm1& f = *form_;
    const std::string typeList = Temp("varu_ext.txt");
    // The type list file does not exist before closing, so its presence afterwards shows the close
    // wrote it.
    QVERIFY(!std::filesystem::exists(typeList));
    CloseBy(f, way);
    QVERIFY(!f.isVisible());
    QVERIFY(std::filesystem::exists(typeList));
    QVERIFY(ReadFile(typeList).find("*.txt") != std::string::npos);
    QVERIFY(dialogs_->shown.empty());
  }

  void aFailingSaveKeepsTheWindowOpen_data() { everyWayOfClosingSavesTheTypeList_data(); }

  void aFailingSaveKeepsTheWindowOpen() {
    QFETCH(int, way);
    TForm1& f = *form_;
    const std::string blocked = Temp("missing/varu_ext.txt");
    // The type list is pointed into a folder that does not exist, so the save made on closing
    // fails.
    orvela::SetTypeListFileForTest(blocked);
    CloseBy(f, way);
    // The failed save keeps both the widget and its window shown, and the error box names the
    // path.
    QVERIFY(f.isVisible());
    QVERIFY(f.windowHandle() && f.windowHandle()->isVisible());
    QCOMPARE(dialogs_->shown.size(), std::size_t(1));
    QCOMPARE(dialogs_->shown[0].icon, DialogHost::Icon::Stop);
    QCOMPARE(dialogs_->shown[0].caption, U("Orvela"));
    QCOMPARE(dialogs_->shown[0].text, U("Cannot create file ") +
                                          QFile::decodeName(blocked.c_str()) +
                                          U(": No such file or directory."));
    // Once the place can be written, the next close succeeds.
    std::filesystem::create_directory(Temp("missing"));
    CloseBy(f, way);
    QVERIFY(!f.isVisible());
    QVERIFY(std::filesystem::exists(blocked));
  }

  void theQtHostsOpenDialogSettings() {
    // The real host; a zero-delay timer runs inside the modal dialog's own event loop, reads the
    // dialog and rejects it.
    orvela::SetDialogs(nullptr);  // the real host
    QStringList shownFilters, comboItems;
    QString suffix;
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    QString startedIn;
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!dialog) return;
      startedIn = dialog->directory().absolutePath();
      shownFilters = dialog->nameFilters();
      for (QComboBox* combo : dialog->findChildren<QComboBox*>(QStringLiteral("fileTypeCombo")))
        for (int i = 0; i < combo->count(); ++i) comboItems << combo->itemText(i);
      suffix = dialog->defaultSuffix();
      mode = dialog->fileMode();
      dialog->reject();
    });
    const auto chosen = orvela::Dialogs().ChooseFileToOpen(form_.get(), dir_->path().toStdString());
    // The scripted host is put back before any check, since a failing check returns from the test
    // at once.
    orvela::SetDialogs(dialogs_.get());
    QVERIFY(!chosen);
    QCOMPARE(startedIn, QDir(dir_->path()).absolutePath());
    QCOMPARE(mode, QFileDialog::ExistingFile);
    QCOMPARE(suffix, U("txt"));
    QCOMPARE(shownFilters.size(), 3);
    QCOMPARE(comboItems, QStringList({U("文本文件(*.txt)"),
                                      U("网页文件(*.htm;*.xml,*.asp,*.php等)"), U("所有文件")}));
    // The second filter's patterns are checked by their ending, as the dialog shows them.
    QVERIFY(shownFilters[1].endsWith(U("(*.htm *.html *.xml *.asp *.php *.jsp *.css *.js *xsl)")));
  }

  // The real completion box with 300 files left alone stays on the screen, the summary
  // at the top, the list in a scrolling area.
  void theCompletionBoxFitsTheScreen() {
    orvela::SetDialogs(nullptr);
    QString details;
    // Three hundred lines of details, far more than a screen holds, to test the box's size.
    for (int i = 0; i < 300; ++i)
      details += U("\n/home/user/文件夹/第") + QString::number(i) + U("个文件.txt：文件不存在");
    QSize size, screen;
    QString top;
    bool scrolls = false, okShown = false;
    QTimer::singleShot(0, [&] {
      QWidget* box = QApplication::activeModalWidget();
      if (!box) return;
      size = box->frameGeometry().size();
      screen = box->screen()->availableSize();
      for (QLabel* label : box->findChildren<QLabel*>())
        if (!label->text().isEmpty()) top = label->text();
      for (QPlainTextEdit* list : box->findChildren<QPlainTextEdit*>())
        scrolls = list->verticalScrollBar()->maximum() > 0;
      for (QPushButton* button : box->findChildren<QPushButton*>())
        okShown = button->text() == U("确定") && button->isVisible() &&
                  box->rect().contains(button->geometry());
      if (!qEnvironmentVariableIsEmpty("ORVELA_SHOT"))
        box->grab().save(qEnvironmentVariable("ORVELA_SHOT"));
      // Return closes the box, so ShowReport returns and the checks run after it.
      QTest::keyClick(box, Qt::Key_Return);
    });
    orvela::Dialogs().ShowReport(form_.get(),
                                 U("编码转换完成！\n已转换 0 个文件，300 个文件未改动。"),
                                 U("以下文件未改动：") + details, U("Orvela"));
    orvela::SetDialogs(dialogs_.get());
    QVERIFY(size.isValid());
    QVERIFY(size.height() <= screen.height() && size.width() <= screen.width());
    QCOMPARE(top, U("编码转换完成！\n已转换 0 个文件，300 个文件未改动。"));
    QVERIFY(scrolls);
    QVERIFY(okShown);
  }

  void theQtHostsQuestionBoxes() {
    orvela::SetDialogs(nullptr);
    QString yesText, noText, defaultText;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      yesText = box->button(QMessageBox::Yes)->text();
      noText = box->button(QMessageBox::No)->text();
      defaultText = box->defaultButton()->text();
      // Return presses the default button, so the answer shows which one it is: Yes for AskYesNo.
      QTest::keyClick(box, Qt::Key_Return);  // the default answers
    });
    const bool yes = orvela::Dialogs().AskYesNo(form_.get(), U("q"), U("Orvela"));
    QString okDefault;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      okDefault = box->defaultButton()->text();
      QTest::keyClick(box, Qt::Key_Return);
    });
    // With Cancel as the default, Return answers AskOkCancel with false.
    const bool ok = orvela::Dialogs().AskOkCancel(form_.get(), U("q"), U("c"));
    orvela::SetDialogs(dialogs_.get());
    QVERIFY(yes);
    QCOMPARE(yesText, U("是(&Y)"));
    QCOMPARE(noText, U("否(&N)"));
    QCOMPARE(defaultText, yesText);
    QVERIFY(!ok);  // Cancel is the default
    QCOMPARE(okDefault, U("取消"));
  }

  void aCloseDuringTheRecursiveImportSavesAtOnceAndEndsAfterIt() {
    TForm1& f = *form_;
    const std::string typeList = Temp("varu_ext.txt");
    const std::string root = Temp("tree");
    int files = 0;
    // Four folders, each with two .txt files and one .dat, so files ends at 8, the count a
    // recursive import of the listed types should add.
    for (const char* folder : {"", "/a", "/a/b", "/c"}) {
      std::filesystem::create_directories(root + folder);
      for (const char* name : {"/1.txt", "/2.txt", "/3.dat"}) {
        WriteFile(root + folder + name, "x");
        files += std::string(name).ends_with(".txt");
      }
    }
    dialogs_->onExecModal = [&](QDialog*) {
      orvela::Form3->SelectFolder(root);
      orvela::Form3->CheckBox1->setChecked(true);
      return 1;
    };
    int turns = 0;
    long listedAtClose = -1;
    bool savedAtClose = false;
    // At the third event turn of the import a close is queued; at the fourth the count listed so
    // far and the type list file's presence are recorded.
    dialogs_->onProcessEvents = [&] {
      if (++turns == 3) QMetaObject::invokeMethod(&f, &TForm1::close, Qt::QueuedConnection);
      if (turns == 4) {
        listedAtClose = f.Files().Count();
        savedAtClose = std::filesystem::exists(typeList);
      }
    };
    // The click is made from inside the application's event loop, so the close queued during the
    // import is taken while the import runs.
    QTimer::singleShot(0, f.BtnOpenFolder, [&] { f.BtnOpenFolder->click(); });
    // If the window never closes, this timer ends the loop with 1, which the check below tells
    // apart from a normal exit.
    QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(1); });  // a safety net
    const int code = QApplication::exec();
    QCOMPARE(code, 0);
    QVERIFY(savedAtClose);  // FormClose ran at once, in the middle of the import
    // At the close the import had listed some files but not all, and it then went on to list every
    // one.
    QVERIFY(listedAtClose >= 0 && listedAtClose < files);
    QCOMPARE(f.Files().Count(), long(files));  // and the import went on to its end
    QVERIFY(!f.isVisible());
    QVERIFY(dialogs_->shown.empty());
  }
};

QTEST_MAIN(MainWindowTest)
#include "test_main_window.moc"

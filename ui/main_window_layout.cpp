// The stored layout of TForm1: what the window shows before FormCreate runs.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <initializer_list>
#include <string_view>
#include <tuple>
#include <utility>

#include "conversion/chinese/chinese_variants.h"
#include "ui/click_label.h"
#include "ui/error_display.h"
#include "ui/file_list_box.h"
#include "ui/file_list_model.h"
#include "ui/main_window.h"
#include "ui/option_check_box.h"
#include "ui/pictures.h"
#include "ui/ui_fonts.h"

namespace orvela {

namespace {

constexpr int kToolBarHeight = 54;
constexpr int kPagesHeight = 139;
constexpr int kStatusBarHeight = 19;
const QColor kNavy(0x00, 0x00, 0x80);
// The classic system colours of a scroll bar and an active window border.
const QColor kScrollBarColour(0xD4, 0xD0, 0xC8);
const QColor kActiveBorderColour(0xD4, 0xD0, 0xC8);

// Page tabs drawn as flat buttons: the page in front looks pressed.
const char kFlatTabs[] =
    "QTabWidget::pane { border: none; }"
    "QTabBar::tab { padding: 3px 7px; margin: 2px 2px 1px 0px; border: 1px solid transparent;"
    " background: transparent; }"
    "QTabBar::tab:selected { border-color: #808080 #ffffff #ffffff #808080;"
    " background: #e4e4e4; }"
    "QTabBar::tab:hover:!selected { border-color: #ffffff #808080 #808080 #ffffff; }";

const char kToolBarStyle[] =
    "QToolBar { border: none; spacing: 0px; padding: 0px; }"
    "QToolBar::separator { width: 8px; }";

void Colour(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
  QPalette palette = widget->palette();
  palette.setColor(role, colour);
  widget->setPalette(palette);
}

QPlainTextEdit* MakeMemo(QWidget* page, const QFont& font, const QStringList& lines) {
  auto* memo = new QPlainTextEdit(page);
  memo->setReadOnly(true);
  memo->setFrameShape(QFrame::NoFrame);
  memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  memo->setFont(font);
  QPalette palette = memo->palette();
  palette.setColor(QPalette::Base, kScrollBarColour);
  palette.setColor(QPalette::Text, kNavy);
  memo->setPalette(palette);
  memo->setPlainText(lines.join(QLatin1Char('\n')));
  return memo;
}

// A mode's radio button on a conversion page: two columns of three rows.
QRadioButton* MakeRadio(QWidget* page, std::string_view caption, int left, int top) {
  auto* button = new QRadioButton(
      QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())), page);
  button->setGeometry(left, top, 250, 17);
  return button;
}

// A page's command button, 转换 or 预览, in the row under the modes.
QPushButton* MakeCommandButton(QWidget* page, const QString& caption, int left) {
  auto* button = new QPushButton(caption, page);
  button->setGeometry(left, 83, 72, 23);
  return button;
}

// A row of the options page from its left margin: widgets side by side, each as wide as it
// asks and at most as high as the row, centred on it, with the gap given after each. Returns
// the row's bottom.
int PlaceRow(std::initializer_list<std::pair<QWidget*, int>> row, int top, int height) {
  int left = 16;
  for (auto [widget, gap] : row) {
    QSize size = widget->sizeHint().expandedTo(widget->minimumSize());
    size.setHeight(std::min(size.height(), height));
    widget->setGeometry(left, top + (height - size.height()) / 2, size.width(), size.height());
    left += size.width() + gap;
  }
  return top + height;
}

}  // namespace

TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
  InitResources();
  setFont(UiFont());
  setWindowIcon(AppIcon());
  resize(575, 543);

  BuildMenu();
  Panel3 = new QFrame(this);
  Panel3->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setCentralWidget(Panel3);
  auto* column = new QVBoxLayout(Panel3);
  column->setContentsMargins(1, 1, 1, 1);
  column->setSpacing(0);
  BuildToolBar();
  column->addWidget(ToolBar1);
  ListModel = new FileListModel(this);
  ListBox1 = new TFileListBox(ListModel, Panel3);
  column->addWidget(ListBox1, 1);
  BuildPages();
  column->addWidget(PageControl2);
  BuildStatusBar();
  ConnectHandlers();

  // Created once and centred on the desktop.
  if (const QScreen* screen = this->screen()) {
    const QRect desk = screen->availableGeometry();
    move(desk.center() - QPoint(width() / 2, height() / 2));
  }
  Guarded([this] { FormCreate(); });
}

void TForm1::BuildMenu() {
  MainMenu1 = menuBar();
  F1 = MainMenu1->addMenu(QStringLiteral("文件(&F)"));
  X1 = F1->addAction(QStringLiteral("退出(&X)"));
}

QToolButton* TForm1::AddToolButton(const QString& caption, const QString& hint, int picture) {
  auto* button = new QToolButton(ToolBar1);
  button->setText(caption);
  button->setToolTip(hint);
  button->setIcon(QIcon(Picture(picture)));
  button->setIconSize(QSize(kPictureSize, kPictureSize));
  button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  button->setAutoRaise(true);
  button->setFixedSize(55, 52);
  ToolBar1->addWidget(button);
  return button;
}

void TForm1::BuildToolBar() {
  ToolBar1 = new QToolBar(Panel3);
  ToolBar1->setMovable(false);
  ToolBar1->setFloatable(false);
  ToolBar1->setIconSize(QSize(kPictureSize, kPictureSize));
  ToolBar1->setStyleSheet(QLatin1String(kToolBarStyle));
  BtnOpenFolder =
      AddToolButton(QStringLiteral("添加目录"), QStringLiteral("增加文件夹下所有文件"), 0);
  BtnAddFile = AddToolButton(QStringLiteral("添加文件"), QStringLiteral("添加文件"), 1);
  ToolButton3 = ToolBar1->addSeparator();
  BtnUp = AddToolButton(QStringLiteral("上移"), QStringLiteral("上移文件"), 2);
  BtnDown = AddToolButton(QStringLiteral("下移"), QStringLiteral("下移文件"), 3);
  ToolButton6 = ToolBar1->addSeparator();
  BtnDelete = AddToolButton(QStringLiteral("移除"), QStringLiteral("删除一条"), 8);
  BtnDeleteAll = AddToolButton(QStringLiteral("移除全部"), QStringLiteral("删除全部"), 4);
  ToolButton10 = ToolBar1->addSeparator();
  ToolButton1 = AddToolButton(QStringLiteral("编码知识"), QStringLiteral("中文编码知识库"), 6);
  BtnExit = AddToolButton(QStringLiteral("退出"), QStringLiteral("退出"), 5);
  ToolBar1->setFixedHeight(kToolBarHeight);
}

void TForm1::BuildPages() {
  PageControl2 = new QTabWidget(Panel3);
  PageControl2->setFixedHeight(kPagesHeight);
  PageControl2->setDocumentMode(true);
  PageControl2->setStyleSheet(QLatin1String(kFlatTabs));
  TabSheet3 = new QWidget;
  TabSheetUtf8 = new QWidget;
  TabSheet5 = new QWidget;
  TabSheet4 = new QWidget;
  TabSheet6 = new QWidget;
  TabSheet7 = new QWidget;
  PageControl2->addTab(TabSheet3, QStringLiteral("中文字繁简转换"));
  PageControl2->addTab(TabSheetUtf8, QStringLiteral("UTF-8 转换"));
  PageControl2->addTab(TabSheet5, QStringLiteral("选项"));
  PageControl2->addTab(TabSheet4, QStringLiteral("使用帮助：选用什么样的编码？"));
  PageControl2->addTab(TabSheet6, QStringLiteral("使用须知！"));
  PageControl2->addTab(TabSheet7, QStringLiteral("关于"));
  BuildConversionPage();
  BuildUtf8Page();
  BuildOptionsPage();
  BuildTextPages();
  BuildAboutPage();
  PageControl2->setCurrentWidget(TabSheet6);
}

// A page's modes in the mode table's order, row by row in two columns, and under them 转换
// with 预览 to its right; the tab order is the table's, the 转换 button taking the place that
// no mode of the page takes, 预览 right after it.
std::pair<QPushButton*, QPushButton*> TForm1::BuildModePage(ModePage page, QWidget* sheet) {
  // One exclusive group per page (the sheet is the parent), none checked at start.
  std::vector<std::pair<int, QWidget*>> tabs;
  int index = 0;
  for (const ModeRow& row : ModeRows()) {
    if (row.page != page) continue;
    constexpr int kTops[] = {7, 31, 56};
    QRadioButton* button = MakeRadio(sheet, row.caption, index % 2 ? 258 : 5, kTops[index / 2]);
    modeButtons_.emplace_back(row.mode, button);
    tabs.emplace_back(row.tabOrder, button);
    ++index;
  }
  QPushButton* convert = MakeCommandButton(sheet, QStringLiteral("转换"), 234);
  QPushButton* preview = MakeCommandButton(sheet, QStringLiteral("预览"), 312);
  std::sort(tabs.begin(), tabs.end(), [](auto& a, auto& b) { return a.first < b.first; });
  int free = 0;
  while (free < static_cast<int>(tabs.size()) && tabs[static_cast<std::size_t>(free)].first == free)
    ++free;
  tabs.insert(tabs.begin() + free, {{free, convert}, {free, preview}});
  for (std::size_t i = 0; i + 1 < tabs.size(); ++i)
    QWidget::setTabOrder(tabs[i].second, tabs[i + 1].second);
  return {convert, preview};
}

QRadioButton* TForm1::ModeButton(ConversionMode mode) const {
  for (const auto& [m, button] : modeButtons_)
    if (m == mode) return button;
  return nullptr;
}

void TForm1::BuildConversionPage() {
  std::tie(BtnSc2Tc, BtnPreview) = BuildModePage(ModePage::kChinese, TabSheet3);
}

void TForm1::BuildUtf8Page() {
  std::tie(BtnUtf8Convert, BtnUtf8Preview) = BuildModePage(ModePage::kUtf8, TabSheetUtf8);
  NameModeButtons();
  BuildAnyEncodingRow();
  PlaceUtf8Preview();
}

// Under the modes, in the 转换 button's row: a seventh radio button for a conversion between
// any two encodings, its three boxes, then the button. Each takes the width its text needs,
// so no caption is cut whatever the font; in the tab order the row comes before the button
// and 预览.
void TForm1::BuildAnyEncodingRow() {
  QWidget* sheet = TabSheetUtf8;
  // 转换 and 预览 end the page's tab order: the row goes in between them and the last mode.
  QWidget* lastMode = BtnUtf8Convert->previousInFocusChain();
  RbAnyEncoding = new QRadioButton(QStringLiteral("任意编码转换："), sheet);
  CbAnySource = new QComboBox(sheet);
  CbAnySource->addItem(QStringLiteral("自动检测"), QStringLiteral("auto"));
  lblAnyTarget = new QLabel(QStringLiteral("转为"), sheet);
  CbAnyTarget = new QComboBox(sheet);
  auto text = [](std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
  };
  for (const Encoding* encoding : Encodings()) {
    for (QComboBox* box : {CbAnySource, CbAnyTarget})
      box->addItem(text(encoding->name), text(encoding->declaredName));
  }
  CbAnyTarget->setCurrentIndex(CbAnyTarget->findData(text(Utf8Descriptor().declaredName)));
  CbAnyChinese = new QComboBox(sheet);
  CbAnyChinese->addItem(QStringLiteral("繁简不转换"), QStringLiteral("none"));
  for (const ChineseConversion* step : kChineseConversions)
    CbAnyChinese->addItem(text(step->caption), text(step->config));
  // The boxes' names where the row has no room for them.
  CbAnySource->setAccessibleName(QStringLiteral("源编码"));
  CbAnySource->setToolTip(QStringLiteral("源编码"));
  CbAnyTarget->setAccessibleName(QStringLiteral("目标编码"));
  CbAnyTarget->setToolTip(QStringLiteral("目标编码"));
  CbAnyChinese->setAccessibleName(QStringLiteral("繁简转换"));
  CbAnyChinese->setToolTip(QStringLiteral("繁简转换"));
  lblAnyTarget->setBuddy(CbAnyTarget);

  // Left to right, each widget centred on the button's line, with the gap after it.
  const QRect button = BtnUtf8Convert->geometry();
  int left = 5;
  const std::pair<QWidget*, int> row[] = {
      {RbAnyEncoding, 2}, {CbAnySource, 8}, {lblAnyTarget, 3}, {CbAnyTarget, 6}, {CbAnyChinese, 8}};
  for (auto [widget, gap] : row) {
    const QSize size = widget->sizeHint();
    widget->setGeometry(left, button.top() + (button.height() - size.height()) / 2, size.width(),
                        size.height());
    left += size.width() + gap;
  }
  BtnUtf8Convert->move(left, button.top());

  QWidget* order[] = {lastMode,     RbAnyEncoding,  CbAnySource,   CbAnyTarget,
                      CbAnyChinese, BtnUtf8Convert, BtnUtf8Preview};
  for (std::size_t i = 0; i + 1 < std::size(order); ++i)
    QWidget::setTabOrder(order[i], order[i + 1]);
}

// The own conversion's row leaves no room for 预览 beside 转换: it goes right above 转换,
// centred on the last row of modes, whose radio buttons end short of it (their captions are
// short on this page).
void TForm1::PlaceUtf8Preview() {
  const QRect convert = BtnUtf8Convert->geometry();
  const QRect lastRow = RbUtf8Sc2Tc->geometry();
  BtnUtf8Preview->move(convert.left(), lastRow.top() + (lastRow.height() - convert.height()) / 2);
  for (QRadioButton* radio : TabSheetUtf8->findChildren<QRadioButton*>())
    if (radio->geometry().intersects(BtnUtf8Preview->geometry()))
      radio->resize(BtnUtf8Preview->x() - 6 - radio->x(), radio->height());
}

// The radio buttons under their own names, once both pages are built.
void TForm1::NameModeButtons() {
  using M = ConversionMode;
  RbGB2GBK = ModeButton(M::RbGB2GBK);
  RbGBK2GB = ModeButton(M::RbGBK2GB);
  RbGB2Big5 = ModeButton(M::RbGB2Big5);
  RbBig52GB = ModeButton(M::RbBig52GB);
  RbBig52GBK = ModeButton(M::RbBig52GBK);
  RbGBK2Big5 = ModeButton(M::RbGBK2Big5);
  RbGB2Utf8 = ModeButton(M::RbGB2Utf8);
  RbBig52Utf8 = ModeButton(M::RbBig52Utf8);
  RbUtf82GB = ModeButton(M::RbUtf82GB);
  RbUtf82Big5 = ModeButton(M::RbUtf82Big5);
  RbUtf8Sc2Tc = ModeButton(M::RbUtf8Sc2Tc);
  RbUtf8Tc2Sc = ModeButton(M::RbUtf8Tc2Sc);
}

// The page holds more than it was drawn for: rows of the height their widgets ask, 4 pixels
// apart, from the top of the page down.
void TForm1::BuildOptionsPage() {
  constexpr int kGap = 4;
  ChkAlterTag = new TOptionCheckBox(TabSheet5);
  ChkAlterTag->setGeometry(16, 5, 17, 17);
  // No buddy and no click handler: clicking the text leaves the check box alone.
  lblChkAlterTag = new QLabel(TabSheet5);
  // Two lines of text, the first beside the box.
  lblChkAlterTag->setGeometry(35, 6, 462, 2 * lblChkAlterTag->fontMetrics().lineSpacing() + 2);
  lblChkAlterTag->setWordWrap(true);
  lblChkAlterTag->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  lblChkAlterTag->setAutoFillBackground(true);
  Colour(lblChkAlterTag, QPalette::Window, kActiveBorderColour);
  ChkByChar = new QCheckBox(QStringLiteral("逐字转换（不按词语）"), TabSheet5);
  ChkCheckEncoding = new QCheckBox(QStringLiteral("转换前检查文件编码（推荐）"), TabSheet5);
  ChkKeepTime = new QCheckBox(QStringLiteral("转换后保留修改时间"), TabSheet5);
  // One row under the text, each box as wide and high as its caption needs, so that three fit.
  const int top = lblChkAlterTag->geometry().bottom() + 1 + kGap;
  int left = 16, bottom = top;
  for (QCheckBox* box : {ChkByChar, ChkCheckEncoding, ChkKeepTime}) {
    const QSize size = box->sizeHint();
    box->setGeometry(left, top, size.width(), size.height());
    left += size.width() + 24;
    bottom = std::max(bottom, top + size.height());
  }
  BuildChineseOptions(bottom + kGap, kGap);
}

// Under the check boxes: a box of configurations for each direction, then the user's
// dictionary: the caption, the two buttons, and the name of its file.
void TForm1::BuildChineseOptions(int top, int gap) {
  // Lower than boxes and buttons ask, so that both rows fit on the page.
  constexpr int kRowHeight = 22;
  QWidget* page = TabSheet5;
  auto text = [](std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
  };
  lblToTraditional = new QLabel(QStringLiteral("简体转繁体："), page);
  CbToTraditional = new QComboBox(page);
  lblToSimplified = new QLabel(QStringLiteral("繁体转简体："), page);
  CbToSimplified = new QComboBox(page);
  for (auto [label, box, toTraditional] : {std::tuple{lblToTraditional, CbToTraditional, true},
                                           std::tuple{lblToSimplified, CbToSimplified, false}}) {
    for (const ChineseConversion* variant : VariantsOf(toTraditional))
      box->addItem(text(variant->variant), text(variant->config));
    label->setBuddy(box);
  }
  const int bottom = PlaceRow(
      {{lblToTraditional, 2}, {CbToTraditional, 16}, {lblToSimplified, 2}, {CbToSimplified, 0}},
      top, kRowHeight);

  lblDictionary = new QLabel(QStringLiteral("用户词典："), page);
  BtnChooseDictionary = new QPushButton(QStringLiteral("选择词典…"), page);
  BtnNoDictionary = new QPushButton(QStringLiteral("不用词典"), page);
  lblDictionaryName = new QLabel(page);
  // The rest of the row; a longer name is cut short with "…" when shown.
  lblDictionaryName->setMinimumWidth(260);
  PlaceRow(
      {{lblDictionary, 2}, {BtnChooseDictionary, 6}, {BtnNoDictionary, 10}, {lblDictionaryName, 0}},
      bottom + gap, kRowHeight);
}

void TForm1::BuildTextPages() {
  Memo1 = MakeMemo(
      TabSheet4, UiFont(),
      {QStringLiteral("GB2312字集是简体字集，全称为GB2312(80)字集，共包括国标简体汉字6763个。 "),
       QStringLiteral("BIG5字集是台湾繁体字集，共包括国标繁体汉字13053个。 "),
       QStringLiteral("GBK字集是简繁字集，包括了GB字集、BIG5字集和一些符号，共包括21003个字符。 "),
       QString(),
       QStringLiteral(
           "一般来说，如果您在简体中文操作系统中使用繁体字，选GBK码繁体中文；如果您在繁体中文操"),
       QStringLiteral("作系统中使用繁体字,选Big5码繁体中文。")});
  auto* helpLayout = new QVBoxLayout(TabSheet4);
  helpLayout->setContentsMargins(0, 0, 0, 0);
  helpLayout->addWidget(Memo1);

  Memo2 = MakeMemo(
      TabSheet6, SongtiFont(),
      {QStringLiteral(
           "1、本软件只能用于文本文件（如TXT文件、HTML网页文件）中文繁简字体转换，不能用于其它非"),
       QStringLiteral("文本文件，如XLS、EXE、DLL等类型文件。"), QString(),
       QStringLiteral("2、使用前建议您先做好原文件的备份，发防信息损失。")});
  auto* notesLayout = new QVBoxLayout(TabSheet6);
  notesLayout->setContentsMargins(3, 3, 3, 3);
  notesLayout->addWidget(Memo2);
}

void TForm1::BuildAboutPage() {
  Image1 = new QLabel(TabSheet7);
  Image1->setGeometry(8, 8, 32, 32);
  Image1->setPixmap(AppPicture());
  lblVersion = new QLabel(TabSheet7);
  lblVersion->setGeometry(56, 8, 297, 17);
  lblEmail = new QLabel(QStringLiteral("Email: orvela@example.org"), TabSheet7);
  lblEmail->setGeometry(56, 40, 177, 13);
  lblHome = new TClickLabel(QStringLiteral("主页"), TabSheet7);
  lblHome->setGeometry(248, 40, 33, 13);
  lblHome->setCursor(Qt::PointingHandCursor);
  QFont underlined = UiFont();
  underlined.setUnderline(true);
  lblHome->setFont(underlined);
  for (QLabel* label : {lblVersion, lblEmail, static_cast<QLabel*>(lblHome)})
    Colour(label, QPalette::WindowText, kNavy);
}

void TForm1::BuildStatusBar() {
  StatusBar1 = statusBar();
  StatusBar1->setFixedHeight(kStatusBarHeight);
  for (auto [panel, width] : {std::pair{&StatusPanel1, 400}, std::pair{&StatusPanel2, 50}}) {
    *panel = new QLabel(StatusBar1);
    (*panel)->setFixedWidth(width);
    (*panel)->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    StatusBar1->addWidget(*panel);
  }
}

}  // namespace orvela

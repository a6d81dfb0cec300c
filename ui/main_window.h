// TForm1, the main window: menu, tool bar, the file list box, the six pages, the
// status bar; its handlers are the program's commands.
#pragma once

#include <QMainWindow>
#include <atomic>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "conversion/pipeline/chinese_choice.h"
#include "conversion/pipeline/mode_table.h"

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTabWidget;
class QToolBar;
class QToolButton;

namespace orvela {

class FileList;
class FileListModel;
class TClickLabel;
class TFileListBox;
class TOptionCheckBox;

class TForm1 : public QMainWindow {
  Q_OBJECT

 public:
  // Builds the window and runs FormCreate; an error there is shown and creation goes on.
  explicit TForm1(QWidget* parent = nullptr);

  FileList& Files();

  // Components, named as the handlers know them.
  QMenuBar* MainMenu1;
  QMenu* F1;
  QAction* X1;
  QStatusBar* StatusBar1;
  QLabel* StatusPanel1;  // during a run: "正在转换 k/n：<file>" ("正在预览" for a preview)
  QLabel* StatusPanel2;  // during a run: the percentage of bytes done
  QFrame* Panel3;
  QToolBar* ToolBar1;
  QToolButton* BtnOpenFolder;
  QToolButton* BtnAddFile;
  QAction* ToolButton3;
  QToolButton* BtnUp;
  QToolButton* BtnDown;
  QAction* ToolButton6;
  QToolButton* BtnDelete;
  QToolButton* BtnDeleteAll;
  QAction* ToolButton10;
  QToolButton* ToolButton1;
  QToolButton* BtnExit;
  FileListModel* ListModel;
  TFileListBox* ListBox1;
  QTabWidget* PageControl2;
  QWidget* TabSheet3;
  QRadioButton* RbBig52GB;
  QRadioButton* RbBig52GBK;
  QRadioButton* RbGB2Big5;
  QRadioButton* RbGB2GBK;
  QPushButton* BtnSc2Tc;
  QPushButton* BtnPreview;  // the same run as 转换, writing nothing
  QRadioButton* RbGBK2GB;
  QRadioButton* RbGBK2Big5;
  QWidget* TabSheetUtf8;
  QRadioButton* RbGB2Utf8;
  QRadioButton* RbBig52Utf8;
  QRadioButton* RbUtf82GB;
  QRadioButton* RbUtf82Big5;
  QRadioButton* RbUtf8Sc2Tc;
  QRadioButton* RbUtf8Tc2Sc;
  // The page's own conversion between any two encodings, chosen in the three boxes beside it.
  QRadioButton* RbAnyEncoding;
  QComboBox* CbAnySource;  // 自动检测, then every encoding
  QLabel* lblAnyTarget;
  QComboBox* CbAnyTarget;   // every encoding
  QComboBox* CbAnyChinese;  // 繁简不转换, then each simplified/traditional step
  QPushButton* BtnUtf8Convert;
  QPushButton* BtnUtf8Preview;
  QWidget* TabSheet5;
  QLabel* lblChkAlterTag;
  TOptionCheckBox* ChkAlterTag;
  QCheckBox* ChkByChar;         // character for character instead of by phrase
  QCheckBox* ChkCheckEncoding;  // leave alone files not in the mode's source code page
  QCheckBox* ChkKeepTime;       // a converted file keeps its modification time
  // OpenCC's configuration for each direction of every simplified/traditional step.
  QLabel* lblToTraditional;
  QComboBox* CbToTraditional;
  QLabel* lblToSimplified;
  QComboBox* CbToSimplified;
  // The user's dictionary on top of the configuration: its file's name, or that there is none.
  QLabel* lblDictionary;
  QLabel* lblDictionaryName;
  QPushButton* BtnChooseDictionary;
  QPushButton* BtnNoDictionary;
  QWidget* TabSheet4;
  QPlainTextEdit* Memo1;
  QWidget* TabSheet6;
  QPlainTextEdit* Memo2;
  QWidget* TabSheet7;
  QLabel* Image1;
  QLabel* lblVersion;
  QLabel* lblEmail;
  TClickLabel* lblHome;

  // Handlers.
  void FormCreate();
  void BtnExitClick();
  void X1Click();
  void lblHomeClick();
  void ToolButton1Click();
  void BtnOpenFolderClick();
  void BtnAddFileClick();
  void BtnUpClick();
  void BtnDownClick();
  void BtnDeleteClick();
  void BtnDeleteAllClick();
  void ListBox1DblClick();
  void ListBox1KeyDown(int key, Qt::KeyboardModifiers shift);
  void AddDroppedFiles(const std::vector<std::string>& names);
  void BtnSc2TcClick();
  void BtnUtf8ConvertClick();
  void BtnPreviewClick();
  void BtnUtf8PreviewClick();
  void BtnChooseDictionaryClick();
  void BtnNoDictionaryClick();

  // The mode of the checked radio button, if any: on the conversion page; on the UTF-8 page.
  std::optional<ConversionMode> ChosenMode() const;
  std::optional<ConversionMode> ChosenUtf8Mode() const;
  // What the UTF-8 page's 转换 runs: its checked mode, or the conversion the three boxes
  // choose when their radio button is the checked one.
  std::optional<Conversion> ChosenUtf8Conversion() const;

  // The configurations the options page chooses, and the user's dictionary (empty: none).
  ChineseVariants ChosenVariants() const;
  const std::string& DictionaryFile() const { return dictionaryFile_; }

  bool Running() const { return running_; }

 signals:
  // A file of a run has begun: k from 1 of n. Shown before the file is read.
  void RunFileStarted(int k, int n);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void FormClose(QCloseEvent* event);
  void BuildMenu();
  void BuildToolBar();
  void BuildPages();
  // The page's 转换 and 预览 buttons.
  std::pair<QPushButton*, QPushButton*> BuildModePage(ModePage page, QWidget* sheet);
  void BuildConversionPage();
  void BuildUtf8Page();
  void NameModeButtons();
  void BuildAnyEncodingRow();
  void PlaceUtf8Preview();
  void KeepAnyEncodingChoices();
  Conversion AnyEncodingConversion() const;
  QRadioButton* ModeButton(ConversionMode mode) const;
  std::optional<ConversionMode> CheckedModeOn(ModePage page) const;
  void BuildOptionsPage();
  void BuildChineseOptions(int top, int gap);
  void KeepChineseOptions();
  void ShowDictionary(std::string path);
  // The conversion as the options page has it: the configurations chosen, the dictionary on
  // top (by phrase only). Throws when the dictionary cannot be used.
  Conversion WithChineseOptions(Conversion conversion) const;
  void BuildTextPages();
  void BuildAboutPage();
  void BuildStatusBar();
  void ConnectHandlers();
  QToolButton* AddToolButton(const QString& caption, const QString& hint, int picture);
  void SetRunning(bool running);
  enum class RunKind {
    kConvert,  // asks first, then rewrites the files
    kPreview,  // reads, checks and converts, writing nothing: the report says what 转换 would do
  };
  // Both pages' 转换 and 预览 commands, with the conversion the pressed button's page has
  // chosen; without one or a listed file it does nothing.
  void ConvertListedFiles(const std::optional<Conversion>& conversion, RunKind kind);

  std::vector<std::pair<ConversionMode, QRadioButton*>> modeButtons_;  // in the table's order
  std::string dictionaryFile_;
  bool running_ = false;
  bool closeAfterRun_ = false;  // closing was asked for during the run
  std::atomic<bool> stopRun_{false};
};

// The single main window, once created.
extern TForm1* Form1;

}  // namespace orvela

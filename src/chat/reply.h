#pragma once
// TReply: one list of ready-made texts kept in Reply.dat (a GBK INI file
// beside the program) - the quick phrases (section "ShortCut") or the
// automatic replies (section "Auto"). The texts are plain text with emotion
// codes, read in file order whatever their key names, and written back as
// keys "1", "2", ... Without a "ShortCut" section the quick phrases are the
// ten everyday phrases of the chat frame.

#include <QString>
#include <QStringList>

class QListWidget;
class QMenu;

class TReply {
 public:
  enum class Kind { ShortCut = 0, Auto = 1 };
  // Menu captions are shortened to this many GBK bytes.
  static constexpr int kCaptionBytes = 24;

  // file: the Reply.dat to read and write.
  TReply(Kind kind, QString file);

  Kind ReplyKind() const { return FKind; }
  QString Section() const;
  // Reads the section again when the file exists.
  void LoadReplies();
  // Rewrites the section (the file's other sections stay); false when the
  // file could not be written.
  bool SaveReplies();
  const QStringList& Texts() const { return FTexts; }
  // The text at position (from 0); empty beyond the list.
  QString ReplyText(int position) const;

  // Empties the menu, then one item a text (the shortened text as caption,
  // the whole text as data), a separator and "编辑回复...".
  void FillReplyMenu(QMenu* menu) const;
  void FillReplyList(QListWidget* list) const;
  // The rows become the texts, in order, and are saved.
  bool TakeReplyList(const QListWidget* list);

  static const QStringList& DefaultShortCuts();

 private:
  Kind FKind;
  QString FFile;
  QStringList FTexts;
};

/*
 * Draws the chat's animated pictures and writes the lists that describe them. Each picture takes
 * the same path: a frame function paints the steps of a movement, OverMatte makes the edges fit
 * for GIF, EncodeGif packs the frames and WriteFile stores them. The tables below decide the
 * numbering, since a row's place becomes its file name and its list entry. A failed write does not
 * stop the run but is remembered in the result. The preview sheets are read back from the GIFs on
 * disk, so they have to come last.
 */
#include "emotionpictures.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVector>
#include <QtMath>
#include <cstdio>

#include "common/gbk.h"
#include "gifencoder.h"
#include "painting.h"

using namespace paint;

namespace {

// The code point is what gets drawn; the name is UTF-8 text for the list and is not drawn.
struct Face {
  char32_t emoji;
  const char* name;
};

// These 96 faces take the numbers 1 to 96. A row inserted here shifts the file names of all faces
// after it, and with them the movement each gets.
const QVector<Face> kDefaultFaces = {
    {0x1F600, "嘿嘿"},     {0x1F601, "呲牙"},     {0x1F602, "笑哭"},     {0x1F603, "大笑"},
    {0x1F604, "开心"},     {0x1F605, "汗笑"},     {0x1F606, "眯眼笑"},   {0x1F607, "天使"},
    {0x1F608, "小恶魔"},   {0x1F609, "眨眼"},     {0x1F60A, "微笑"},     {0x1F60B, "好吃"},
    {0x1F60C, "欣慰"},     {0x1F60D, "花痴"},     {0x1F60E, "酷"},       {0x1F60F, "得意"},
    {0x1F610, "无语"},     {0x1F611, "无表情"},   {0x1F612, "不爽"},     {0x1F613, "冷汗"},
    {0x1F614, "沉思"},     {0x1F615, "困惑"},     {0x1F616, "纠结"},     {0x1F617, "亲亲"},
    {0x1F618, "飞吻"},     {0x1F619, "微笑亲亲"}, {0x1F61A, "害羞亲亲"}, {0x1F61B, "吐舌"},
    {0x1F61C, "调皮"},     {0x1F61D, "鬼脸"},     {0x1F61E, "失望"},     {0x1F61F, "担心"},
    {0x1F620, "生气"},     {0x1F621, "愤怒"},     {0x1F622, "哭泣"},     {0x1F623, "坚持"},
    {0x1F624, "哼"},       {0x1F625, "失落"},     {0x1F626, "皱眉"},     {0x1F627, "苦恼"},
    {0x1F628, "害怕"},     {0x1F629, "疲惫"},     {0x1F62A, "困"},       {0x1F62B, "累"},
    {0x1F62C, "尴尬"},     {0x1F62D, "大哭"},     {0x1F62E, "惊讶"},     {0x1F62F, "安静"},
    {0x1F630, "焦虑"},     {0x1F631, "惊恐"},     {0x1F632, "震惊"},     {0x1F633, "脸红"},
    {0x1F634, "睡觉"},     {0x1F635, "晕"},       {0x1F636, "闭嘴"},     {0x1F637, "口罩"},
    {0x1F638, "猫笑"},     {0x1F639, "猫笑哭"},   {0x1F63A, "猫开心"},   {0x1F63B, "猫花痴"},
    {0x1F63C, "猫得意"},   {0x1F63D, "猫亲亲"},   {0x1F63E, "猫生气"},   {0x1F63F, "猫哭"},
    {0x1F640, "猫惊恐"},   {0x1F641, "有点难过"}, {0x1F642, "浅笑"},     {0x1F643, "倒脸"},
    {0x1F644, "翻白眼"},   {0x1F645, "不行"},     {0x1F646, "可以"},     {0x1F647, "鞠躬"},
    {0x1F648, "非礼勿视"}, {0x1F649, "非礼勿听"}, {0x1F64A, "非礼勿言"}, {0x1F64B, "举手"},
    {0x1F64C, "欢呼"},     {0x1F64D, "沮丧"},     {0x1F64E, "撅嘴"},     {0x1F64F, "拜托"},
    {0x1F910, "闭嘴拉链"}, {0x1F911, "财迷"},     {0x1F912, "发烧"},     {0x1F913, "书呆子"},
    {0x1F914, "思考"},     {0x1F915, "受伤"},     {0x1F916, "机器人"},   {0x1F917, "拥抱"},
    {0x1F918, "摇滚"},     {0x1F919, "打电话"},   {0x1F91A, "举手背"},   {0x1F91B, "左拳"},
    {0x1F91C, "右拳"},     {0x1F91D, "握手"},     {0x1F91E, "好运"},     {0x1F91F, "爱你"}};
// 30 faces, numbered 97 to 126 after the default ones.
const QVector<Face> kAnimalFaces = {
    {0x1F42D, "老鼠"},   {0x1F42E, "牛"},   {0x1F42F, "老虎"}, {0x1F430, "兔子"},
    {0x1F432, "龙"},     {0x1F434, "马"},   {0x1F435, "猴子"}, {0x1F436, "小狗"},
    {0x1F437, "小猪"},   {0x1F438, "青蛙"}, {0x1F439, "仓鼠"}, {0x1F43A, "狼"},
    {0x1F43B, "熊"},     {0x1F43C, "熊猫"}, {0x1F428, "考拉"}, {0x1F427, "企鹅"},
    {0x1F424, "小鸡"},   {0x1F426, "小鸟"}, {0x1F419, "章鱼"}, {0x1F41F, "鱼"},
    {0x1F420, "热带鱼"}, {0x1F421, "河豚"}, {0x1F422, "乌龟"}, {0x1F40C, "蜗牛"},
    {0x1F41D, "蜜蜂"},   {0x1F41E, "瓢虫"}, {0x1F40D, "蛇"},   {0x1F418, "大象"},
    {0x1F42C, "海豚"},   {0x1F433, "鲸鱼"}};
// 24 faces that are used twice: as 127 to 150 in the third tab, and again as 1 to 24 in the VIP
// folder. A change here alters both sets.
const QVector<Face> kLoveFaces = {
    {0x2764, "红心"},      {0x1F495, "两颗心"}, {0x1F496, "闪亮的心"}, {0x1F497, "心跳"},
    {0x1F498, "一箭穿心"}, {0x1F49D, "礼物心"}, {0x1F48B, "唇印"},     {0x1F339, "玫瑰"},
    {0x1F337, "郁金香"},   {0x1F33B, "向日葵"}, {0x1F382, "蛋糕"},     {0x1F381, "礼物"},
    {0x1F388, "气球"},     {0x1F389, "庆祝"},   {0x1F3B5, "音乐"},     {0x1F3A4, "麦克风"},
    {0x2B50, "星星"},      {0x1F31F, "闪星"},   {0x1F525, "火"},       {0x1F4AF, "满分"},
    {0x1F44D, "赞"},       {0x1F44F, "鼓掌"},   {0x1F44C, "好的"},     {0x270C, "胜利"}};

// Points at a face table instead of copying it. The tab's place in kTabs plus one is its nType in
// the list.
struct Tab {
  const char* name;
  const QVector<Face>* faces;
};
// The first tab is free for everyone; the others are for VIP users.
const Tab kTabs[] = {{"默认", &kDefaultFaces}, {"动物", &kAnimalFaces}, {"爱心", &kLoveFaces}};

constexpr int kEmotionSize = 30;
constexpr int kVipEmotionSize = 44;
constexpr int kFrames = 6;
constexpr int kFrameMs = 110;
// The chat views' cream: soft edges blend into it.
const QColor kChatMatte(255, 251, 240);

// The name goes into the list and the text onto the banner and into the message, and they may
// differ, as 晚安 and 晚安好梦 do. The light colour is the top of the banner; the dark one is its
// bottom, the base of its outline and the colour of the text in the message.
struct ColorWord {
  const char* name;
  const char* text;
  QColor light;
  QColor dark;
};
// Add new words at the end: one put in the middle would renumber the pictures and list entries
// after it.
const ColorWord kColorWords[] = {
    {"生日快乐", "生日快乐", QColor(255, 170, 200), QColor(220, 40, 110)},
    {"欢迎光临", "欢迎光临", QColor(150, 210, 255), QColor(30, 100, 200)},
    {"新年快乐", "新年快乐", QColor(255, 150, 120), QColor(200, 30, 30)},
    {"恭喜发财", "恭喜发财", QColor(255, 220, 110), QColor(210, 120, 10)},
    {"我爱你", "我爱你", QColor(255, 160, 180), QColor(200, 20, 70)},
    {"早上好", "早上好", QColor(190, 235, 140), QColor(60, 150, 40)},
    {"晚安", "晚安好梦", QColor(190, 180, 250), QColor(80, 60, 180)},
    {"谢谢", "谢谢大家", QColor(140, 225, 215), QColor(20, 140, 130)},
    {"加油", "加油加油", QColor(255, 190, 120), QColor(230, 90, 20)},
    {"顶一个", "顶一个", QColor(210, 210, 220), QColor(90, 100, 130)},
};

// Most faces lie above 0xFFFF and need two UTF-16 units, 0x1F600 for one becoming D83D DE00, so a
// single QChar would not do.
QString EmojiText(char32_t emoji) { return QString::fromUcs4(&emoji, 1); }

// Pixels less than half covered stay clear; the others are composited over
// the matte so that the GIF's one-bit transparency keeps clean edges.
QImage OverMatte(const QImage& picture, QColor matte) {
  // This format holds colours that are not multiplied by alpha. With premultiplied ones the mix
  // below would apply alpha twice and darken the edges.
  const QImage source = picture.convertToFormat(QImage::Format_ARGB32);
  QImage out(source.size(), QImage::Format_ARGB32);
  for (int y = 0; y < source.height(); ++y) {
    const QRgb* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
    QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < source.width(); ++x) {
      const int a = qAlpha(in[x]);
      if (a < 128) {
        line[x] = qRgba(0, 0, 0, 0);
        continue;
      }
      // A black channel with alpha 200 over a matte value of 251 gives (0 * 200 + 251 * 55) / 255
      // = 54.
      const auto mix = [a](int c, int m) { return (c * a + m * (255 - a)) / 255; };
      // qRgb sets alpha to 255, so the encoder meets only fully clear and fully opaque pixels.
      line[x] = qRgb(mix(qRed(in[x]), matte.red()), mix(qGreen(in[x]), matte.green()),
                     mix(qBlue(in[x]), matte.blue()));
    }
  }
  return out;
}

// An emoji that moves: it bounces, rocks or beats, by its number.
QVector<QImage> EmotionFrames(char32_t emoji, int number, int size) {
  // The face is made once at twice the size and scaled down for each frame, so turning and scaling
  // have detail to spare.
  const QImage face = Emoji(EmojiText(emoji), size * 2);
  QVector<QImage> frames;
  for (int f = 0; f < kFrames; ++f) {
    // The six phases are 60 degrees apart and stop at 300. A frame at 360 would repeat the first
    // and make the loop stumble.
    const double phase = 2 * M_PI * f / kFrames;
    QImage frame = Canvas(size, size);
    QPainter p(&frame);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // With the origin in the middle, the rotation and scaling below work around the centre of the
    // face.
    p.translate(size / 2.0, size / 2.0);
    // The margin leaves room to move. At size 30 the face is 25.2 pixels wide; rocked by its
    // largest angle, about 8.7 degrees, it needs about 28.7 and still fits.
    const double inner = size * 0.84;
    // Face 1 rocks, face 2 beats, face 3 bounces, and so on in turn.
    switch (number % 3) {
      case 0:  // bounce
        // The absolute sine gives two hops in each loop. At size 30 the face rests 1.2 pixels
        // below the centre and rises to about 0.4 above it.
        p.translate(0, -size * 0.06 * std::abs(std::sin(phase)) + size * 0.04);
        break;
      case 1:  // rock
        p.rotate(10 * std::sin(phase));
        break;
      default: {  // beat
        const double scale = 1 + 0.08 * std::sin(phase);
        p.scale(scale, scale);
        break;
      }
    }
    p.drawImage(QRectF(-inner / 2, -inner / 2, inner, inner), face);
    p.end();
    frames.append(OverMatte(frame, kChatMatte));
  }
  return frames;
}

// A rounded banner with the word in white and a glint that crosses it.
QVector<QImage> ColorWordFrames(const ColorWord& word) {
  const QString text = QString::fromUtf8(word.text);
  const int height = 34;
  // 28 pixels for each character and 30 for the ends: 142 for four characters, 114 for three.
  // size() counts UTF-16 units, which equals characters for the words in the table.
  const int width = 28 * text.size() + 30;
  QVector<QImage> frames;
  constexpr int kWordFrames = 8;
  for (int f = 0; f < kWordFrames; ++f) {
    QImage frame = Canvas(width, height);
    QPainter p(&frame);
    p.setRenderHint(QPainter::Antialiasing);
    // One pixel is left free on each side for the outer half of the outline, whose pen is 1.2
    // wide.
    const QRectF box(1, 1, width - 2, height - 2);
    QPainterPath shape;
    shape.addRoundedRect(box, 12, 12);
    QLinearGradient fill(box.topLeft(), box.bottomLeft());
    fill.setColorAt(0, word.light);
    fill.setColorAt(1, word.dark);
    p.fillPath(shape, fill);
    // The clip keeps the glint inside the rounded corners. It is lifted before the outline is
    // drawn, or the outer half of that line would be cut off.
    p.setClipPath(shape);
    // The middle of the glint runs from 40 pixels left of the banner to 40 right of it. At a width
    // of 142 it goes from -40 to 182 in seven steps of about 31.7.
    const double x = -40 + (width + 80) * f / double(kWordFrames - 1);
    QLinearGradient glint(QPointF(x - 20, 0), QPointF(x + 20, height));
    // Both ends are fully transparent and the gradient continues them outwards, so filling the
    // whole box tints only a slanted band.
    glint.setColorAt(0, QColor(255, 255, 255, 0));
    glint.setColorAt(0.5, QColor(255, 255, 255, 150));
    glint.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(box, glint);
    p.setClipping(false);
    p.setPen(QPen(word.dark.darker(130), 1.2));
    p.drawPath(shape);
    p.setFont(CjkFont(22, true));
    p.setPen(QColor(0, 0, 0, 90));
    // The dark copy, one pixel down and right, must come first to lie under the white text as its
    // shadow.
    p.drawText(box.translated(1, 1), Qt::AlignCenter, text);
    p.setPen(Qt::white);
    p.drawText(box, Qt::AlignCenter, text);
    // Two small stars that take turns to twinkle.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 210));
    const double twinkle = (f % 2) ? 5 : 2.5;
    p.drawPath(ShapePath(Shape::Star, QRectF(6, 4, twinkle * 2, twinkle * 2)));
    // This star runs against the first: it measures 7.5 pixels while the other is 5, and 5 while
    // the other is 10.
    p.drawPath(ShapePath(
        Shape::Star, QRectF(width - 16, height - 16, 7.5 - twinkle + 2.5, 7.5 - twinkle + 2.5)));
    p.end();
    frames.append(OverMatte(frame, kChatMatte));
  }
  return frames;
}

// Empty bytes count as a failure, because EncodeGif answers with them when it cannot use the
// frames. They are checked before the file is opened, so an existing picture is not emptied by
// them.
bool WriteFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
  }
  return true;
}

// Every first frame of a folder's GIFs, ten a row, enlarged.
void PreviewSheet(const QStringList& files, int cell, const QString& path) {
  const int columns = 10;
  // Rounds up, so a started row gets its full height: 24 files need 3 rows, 150 need 15.
  const int rows = (files.size() + columns - 1) / columns;
  QImage sheet(columns * (cell + 4), rows * (cell + 4), QImage::Format_RGB32);
  sheet.fill(kChatMatte);
  QPainter p(&sheet);
  for (int i = 0; i < files.size(); ++i) {
    // One read yields just the first frame. A file that cannot be read gives a null image and
    // leaves its cell empty.
    const QImage first = QImageReader(files[i], "gif").read();
    p.drawImage(QPoint((i % columns) * (cell + 4) + 2, (i / columns) * (cell + 4) + 2), first);
  }
  p.end();
  sheet.scaled(sheet.size() * 2).save(path, "PNG");
}

}  // namespace

bool MakeEmotionPictures(const QString& data, const QString& preview) {
  const QString emotions = data + "/emotions/";
  const QString vip = data + "/VIPEmotions/";
  const QString words = data + "/ColorWord/";
  bool ok = true;

  // Faces are numbered through all tabs; a face's file is its number.
  QString faceconfig =
      QStringLiteral("<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n<faceconfig>\r\n");
  // The tabs are listed ahead of the faces, hence a loop of their own. Its tab + 1 must stay the
  // same as the nType written for the faces below.
  for (int tab = 0; tab < int(std::size(kTabs)); ++tab) {
    faceconfig += QStringLiteral("  <FaceTab><nType>%1</nType><TabName>%2</TabName></FaceTab>\r\n")
                      .arg(tab + 1)
                      .arg(QString::fromUtf8(kTabs[tab].name));
  }
  QStringList faceFiles;
  int number = 0;
  for (int tab = 0; tab < int(std::size(kTabs)); ++tab) {
    for (const Face& face : *kTabs[tab].faces) {
      ++number;
      const QString file = QStringLiteral("%1.gif").arg(number);
      // The &= always evaluates its right side, so the remaining files are still written after one
      // has failed.
      ok &= WriteFile(emotions + file,
                      EncodeGif(EmotionFrames(face.emoji, number, kEmotionSize), kFrameMs, true));
      faceFiles << emotions + file;
      // The name goes in unescaped, so the tables must not use & or < in one.
      faceconfig += QStringLiteral("  <FC><FP>%1</FP><nType>%2</nType><FN>%3</FN></FC>\r\n")
                        .arg(file)
                        .arg(tab + 1)
                        .arg(QString::fromUtf8(face.name));
    }
  }
  faceconfig += QStringLiteral("</faceconfig>\r\n");
  // The bytes must match the encoding named in the XML header, so header and encoder change
  // together.
  ok &= WriteFile(emotions + "faceconfig.xml", gbk::encode(faceconfig));

  // The larger VIP emotions the "\E" codes name.
  QStringList vipFiles;
  for (int i = 0; i < kLoveFaces.size(); ++i) {
    const QString file = vip + QStringLiteral("%1.gif").arg(i + 1);
    // With i + 2 a VIP picture moves differently from the same face in the tab: the heart beats
    // here as 2, but rocks there as 127.
    ok &= WriteFile(file, EncodeGif(EmotionFrames(kLoveFaces[i].emoji, i + 2, kVipEmotionSize),
                                    kFrameMs, true));
    vipFiles << file;
  }

  // Colour words are numbered 1, 2, 3 ... in file order: the menu sends
  // the position, receivers look the number up.
  QString wordXml = QStringLiteral("<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n<words>\r\n");
  QStringList wordFiles;
  for (int i = 0; i < int(std::size(kColorWords)); ++i) {
    const ColorWord& word = kColorWords[i];
    const QString picture = QStringLiteral("cw%1.gif").arg(i + 1);
    // Eight frames of 140 ms make a loop of 1.12 seconds.
    ok &= WriteFile(words + picture, EncodeGif(ColorWordFrames(word), 140, true));
    wordFiles << words + picture;
    // The dark colour's name() has the form HTML expects: 220, 40, 110 becomes #dc286e.
    const QString html = QStringLiteral(
                             "<IMG src=\"images/%1\" border=0> <FONT STYLE=\"font:bold 12pt 宋体; "
                             "color:%2\">%3</FONT>")
                             .arg(picture, word.dark.name(), QString::fromUtf8(word.text));
    // CDATA lets the HTML keep its angle brackets and quotes, as long as the text never contains
    // "]]>". Name and HTML go in with one arg call, so a percent sign in the name cannot be taken
    // for a place marker.
    wordXml += QStringLiteral(
                   "  <item>\r\n    <index>%1</index>\r\n    <Name>%2</Name>\r\n"
                   "    <html><![CDATA[%3]]></html>\r\n  </item>\r\n")
                   .arg(i + 1)
                   .arg(QString::fromUtf8(word.name), html);
  }
  wordXml += QStringLiteral("</words>\r\n");
  ok &= WriteFile(words + "word.xml", gbk::encode(wordXml));

  if (!preview.isEmpty()) {
    PreviewSheet(faceFiles, kEmotionSize, preview + "/emotions.png");
    PreviewSheet(vipFiles, kVipEmotionSize, preview + "/VIPEmotions.png");
    // A row of 40 holds a banner 34 high with 3 pixels above and below; the widest, 142, fits
    // easily into 200.
    QImage sheet(200, 40 * int(wordFiles.size()), QImage::Format_RGB32);
    sheet.fill(kChatMatte);
    QPainter p(&sheet);
    for (int i = 0; i < wordFiles.size(); ++i)
      p.drawImage(QPoint(4, 40 * i + 3), QImageReader(wordFiles[i], "gif").read());
    p.end();
    sheet.scaled(sheet.size() * 2).save(preview + "/ColorWord.png", "PNG");
  }
  return ok;
}

// The animated PNG reader, through Qt's image reader and QMovie: frames
// composed as the format's dispose and blend operations say, against frames
// composed here on their own, pixel by pixel; delays and loops; stills; and
// broken or hostile files, which read as a still or not at all.

#include "apng_support.h"

#include <QBuffer>
#include <QImageReader>
#include <QMovie>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtPlugin>
#include <QtTest>

// The program imports the reader where it shows pictures; this test shows none.
Q_IMPORT_PLUGIN(ApngPlugin)

using namespace lumistrip::testing;

// Lets a TestApng travel in a QVariant, which addColumn and QFETCH need. The macro has to stand
// outside every namespace.
Q_DECLARE_METATYPE(TestApng)

namespace {

// Every offset frame placed on this canvas has to lie inside it, since a frame past an edge makes
// the file invalid; one of the broken files below relies on that.
const QSize kCanvas(24, 16);

// Every frame the reader gives, read one after another.
std::vector<QImage> read_all(const QByteArray& bytes, QByteArray* format = nullptr, int* count = nullptr) {
    // Format and count are asked before the first read, so they come from the file's structure and
    // not from frames already decoded.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (format) *format = reader.format();
    if (count) *count = reader.imageCount();
    std::vector<QImage> frames;
    // The limit ends the loop if a reader never reports the end, so such a fault shows as a wrong
    // frame count and not as a test that hangs.
    while (reader.canRead() && frames.size() < 10000) {
        const QImage image = reader.read();
        // A failed read ends the list but keeps the frames before it, so callers judge a damaged
        // file by how many frames came out.
        if (image.isNull()) break;
        frames.push_back(image);
    }
    return frames;
}

// Everything else keeps its default: endless plays, RGBA colour, a true frame count and each
// frame's data in one chunk.
TestApng animation(std::vector<TestFrame> frames) {
    TestApng apng;
    apng.size = kCanvas;
    apng.frames = std::move(frames);
    return apng;
}

// Covers the whole canvas with opaque pixels and replaces what was there, so the result does not
// depend on earlier frames.
TestFrame full(QRgb colour, quint8 dispose = kDisposeNone) {
    TestFrame f;
    f.image = patterned(kCanvas, colour);
    f.dispose = dispose;
    return f;
}

TestFrame part(QRect rect, QImage image, quint8 dispose, quint8 blend) {
    TestFrame f;
    // The frame header takes its size from the image, so the image must match the rectangle. An 8
    // by 6 picture given for a 10 by 8 area is scaled up first.
    f.image = image.size() == rect.size() ? image : image.scaled(rect.size());
    f.at = rect.topLeft();
    f.dispose = dispose;
    f.blend = blend;
    return f;
}

// A valid animation with every operation in it, for the damage below.
TestApng every_operation() {
    // The areas overlap on purpose. Frame 1 clears columns 4 to 13 and rows 2 to 9 after it is
    // shown. Frame 2 covers part of that hole and must put it back, still clear. Frame 3 then
    // blends over columns 0 to 5, which are partly opaque and partly cleared.
    return animation({full(qRgb(200, 30, 30)),
                      part({4, 2, 10, 8}, translucent({10, 8}, qRgb(20, 200, 40)), kDisposeBackground, kBlendOver),
                      part({8, 6, 12, 8}, patterned({12, 8}, qRgb(30, 30, 220)), kDisposePrevious, kBlendSource),
                      part({0, 0, 6, 16}, translucent({6, 16}, qRgb(250, 250, 0)), kDisposeNone, kBlendOver)});
}

}  // namespace

// Qt Test runs the private slots as tests, in the order they are declared. A slot whose name ends
// in _data fills the table for the slot named before the suffix, which then runs once per row.
class TestApngReader : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void frames_are_composed_data() {
        QTest::addColumn<TestApng>("apng");
        // Rows that only replace pixels must match exactly, so they use 0. Rows that blend use 1,
        // because the reader and the expected frames may round differently.
        QTest::addColumn<int>("tolerance");  // OVER rounds
        const QImage blue = patterned({8, 6}, qRgb(10, 40, 230));
        QTest::newRow("source, dispose none, an offset frame")
            << animation({full(qRgb(200, 30, 30)), part({5, 3, 8, 6}, blue, kDisposeNone, kBlendSource),
                          part({10, 8, 10, 6}, translucent({10, 6}, qRgb(0, 255, 0)), kDisposeNone, kBlendSource)})
            << 0;
        // The third frame overlaps only a corner of the cleared area, columns 12 and 13, so the
        // rest of the area must show as transparent.
        QTest::newRow("dispose background clears the frame's area")
            << animation({full(qRgb(200, 30, 30)), part({4, 2, 10, 8}, blue, kDisposeBackground, kBlendSource),
                          part({12, 6, 6, 6}, patterned({6, 6}, qRgb(90, 90, 0)), kDisposeNone, kBlendSource),
                          part({0, 0, 3, 3}, blue, kDisposeNone, kBlendSource)})
            << 0;
        // Frame 2 lies partly over the blue of frame 1, so putting its area back must bring the
        // blue again and not the first frame. Frame 3 has the same operation, so what it puts back
        // must already be the repaired canvas.
        QTest::newRow("dispose previous puts the area back")
            << animation({full(qRgb(200, 30, 30)), part({3, 3, 8, 6}, blue, kDisposeNone, kBlendSource),
                          part({6, 5, 12, 8}, patterned({12, 8}, qRgb(0, 120, 0)), kDisposePrevious, kBlendSource),
                          part({20, 0, 4, 4}, blue, kDisposePrevious, kBlendSource),
                          part({0, 12, 5, 4}, blue, kDisposeNone, kBlendSource)})
            << 0;
        // The first frame is translucent itself, so the later ones blend onto every degree of
        // alpha and not only onto opaque pixels.
        QTest::newRow("blend over, on opaque and on translucent pixels")
            << animation({part({0, 0, 24, 16}, translucent(kCanvas, qRgb(60, 10, 200)), kDisposeNone, kBlendSource),
                          part({2, 2, 20, 12}, translucent({20, 12}, qRgb(250, 120, 0)), kDisposeNone, kBlendOver),
                          part({5, 1, 10, 10}, translucent({10, 10}, qRgb(0, 250, 120)), kDisposeBackground,
                               kBlendOver),
                          part({0, 0, 24, 16}, translucent(kCanvas, qRgb(255, 255, 255)), kDisposeNone, kBlendOver)})
            << 1;
        // The second frame's low alpha must take the place of the opaque pixels below it; blending
        // would leave them opaque.
        QTest::newRow("source replaces alpha too")
            << animation({full(qRgb(200, 30, 30)),
                          part({4, 4, 10, 8}, translucent({10, 8}, qRgb(0, 0, 0)), kDisposeNone, kBlendSource)})
            << 0;
        QTest::newRow("every operation") << every_operation() << 1;

        TestApng hidden = animation({part({2, 2, 8, 8}, blue, kDisposePrevious, kBlendSource),
                                     part({12, 4, 8, 8}, patterned({8, 8}, qRgb(0, 200, 0)), kDisposeNone, kBlendOver),
                                     part({0, 0, 24, 16}, translucent(kCanvas, qRgb(9, 9, 9)), kDisposeNone,
                                          kBlendOver)});
        // Opaque red over the whole canvas: if the reader drew it as part of the animation, red
        // would show everywhere outside the first frame's 8 by 8 area.
        hidden.hidden_default = patterned(kCanvas, qRgb(255, 0, 0));
        QTest::newRow("a default image outside the animation; the first frame's previous is background")
            << hidden << 1;

        TestApng split = every_operation();
        // Every fdAT chunk carries a sequence number of its own, so splitting tests both the
        // joining of the data and the counting across chunks.
        split.pieces = 3;
        QTest::newRow("frame data in several chunks") << split << 1;

        // A palette with transparency: the frames read through the file's PLTE and tRNS.
        const QRgb palette[] = {qRgba(0, 0, 0, 0), qRgba(255, 0, 0, 255), qRgba(0, 0, 255, 128), qRgba(0, 200, 0, 255)};
        TestApng indexed;
        indexed.size = {6, 4};
        indexed.colour_type = 3;
        QByteArray plte, trns;
        for (QRgb c : palette) {
            // PLTE holds three bytes per colour and tRNS one alpha byte per palette entry, so both
            // are filled in the same order.
            plte.append(char(qRed(c))).append(char(qGreen(c))).append(char(qBlue(c)));
            trns.append(char(qAlpha(c)));
        }
        // Written once, before the first frame. The later frames have no palette of their own, so
        // the reader has to apply this one to them as well.
        indexed.before_data = png_chunk("PLTE", plte) + png_chunk("tRNS", trns);
        const auto indexed_frame = [&](QRect rect, int seed, quint8 dispose, quint8 blend) {
            std::vector<std::vector<quint8>> rows(std::size_t(rect.height()));
            QImage image(rect.size(), QImage::Format_ARGB32);
            for (int y = 0; y < rect.height(); ++y)
                for (int x = 0; x < rect.width(); ++x) {
                    // The seed shifts the pattern so that the frames differ. For x 2, y 1 and seed
                    // 3 the index is 6 % 4 = 2, the half-transparent blue.
                    const quint8 i = quint8((x + y + seed) % 4);
                    rows[std::size_t(y)].push_back(i);
                    image.setPixel(x, y, palette[i]);
                }
            TestFrame f = part(rect, image, dispose, blend);
            // With data set, the file gets these indices, while the image with the same colours in
            // ARGB serves only to work out the expected frames.
            f.data = index_data(rows);
            return f;
        };
        indexed.frames = {indexed_frame({0, 0, 6, 4}, 1, kDisposeNone, kBlendSource),
                          indexed_frame({1, 1, 4, 2}, 2, kDisposeBackground, kBlendOver),
                          indexed_frame({2, 0, 3, 3}, 3, kDisposeNone, kBlendOver)};
        QTest::newRow("palette and transparency chunks") << indexed << 1;
    }

    void frames_are_composed() {
        QFETCH(TestApng, apng);
        QFETCH(int, tolerance);
        // The expected frames come from the description, not from the file's bytes, so the
        // reader's decoding has no part in them.
        const std::vector<QImage> expected = composed_frames(apng);
        QByteArray format;
        int count = 0;
        const std::vector<QImage> frames = read_all(apng.bytes(), &format, &count);
        QCOMPARE(format, QByteArray("apng"));
        QCOMPARE(count, int(apng.frames.size()));
        QCOMPARE(frames.size(), expected.size());
        for (std::size_t i = 0; i < frames.size(); ++i) {
            const QString apart = first_apart(frames[i], expected[i], tolerance);
            QVERIFY2(apart.isEmpty(), qPrintable(QStringLiteral("frame %1: %2").arg(i).arg(apart)));
        }

        // Twice through QMovie, from memory as the picture layer plays it:
        // the second loop starts again on a clear canvas.
        QBuffer buffer;
        buffer.setData(apng.bytes());
        QMovie movie(&buffer);
        QVERIFY(movie.isValid());
        QCOMPARE(movie.frameCount(), int(apng.frames.size()));
        // The animation plays without end, so the movie goes on from the last frame to the first.
        // Anything left on the canvas from the first loop would show in the second.
        for (int loop = 0; loop < 2; ++loop)
            for (std::size_t i = 0; i < expected.size(); ++i) {
                QVERIFY(movie.jumpToNextFrame());
                // (through a pixmap, premultiplied)
                const QString apart = first_apart(movie.currentImage(), expected[i], tolerance, true);
                QVERIFY2(apart.isEmpty(), qPrintable(QStringLiteral("loop %1, frame %2: %3").arg(loop).arg(i).arg(apart)));
            }
    }

    // Jumps compose every frame on the way, and a jump back starts the
    // canvas over.
    void jumps() {
        // One reader is used throughout, so each step starts from the canvas and position that the
        // steps before it left behind.
        const TestApng apng = every_operation();
        const std::vector<QImage> expected = composed_frames(apng);
        QBuffer buffer;
        buffer.setData(apng.bytes());
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        QVERIFY(reader.jumpToImage(2));
        QVERIFY(first_apart(reader.read(), expected[2], 1).isEmpty());
        // Reading leaves the number at the frame just given, not at the next one.
        QCOMPARE(reader.currentImageNumber(), 2);
        QVERIFY(reader.jumpToImage(0));
        QVERIFY(first_apart(reader.read(), expected[0], 1).isEmpty());
        QVERIFY(reader.jumpToNextImage());  // frame 1, composed but not given
        QVERIFY(first_apart(reader.read(), expected[2], 1).isEmpty());
        QVERIFY(first_apart(reader.read(), expected[3], 1).isEmpty());
        QVERIFY(!reader.canRead());
        // The four frames are numbered 0 to 3, so 4 is just past the end.
        QVERIFY(!reader.jumpToImage(4));
        // The failed jump and the reached end must not leave the reader stuck: going back still
        // has to work.
        QVERIFY(reader.jumpToImage(1));
        QVERIFY(first_apart(reader.read(), expected[1], 1).isEmpty());
    }

    void delays_and_loops_data() {
        QTest::addColumn<int>("num");
        QTest::addColumn<int>("den");
        QTest::addColumn<int>("delay");
        QTest::addColumn<int>("plays");
        QTest::addColumn<int>("loops");  // as Qt counts them: after the first, -1 forever
        QTest::newRow("1/10 s, forever") << 1 << 10 << 100 << 0 << -1;
        // A denominator of 0 stands for hundredths of a second, so 7/0 is 7/100 s, or 70 ms.
        QTest::newRow("den 0 is 100") << 7 << 0 << 70 << 1 << 0;
        // The file counts all plays and Qt only the repeats, so 3 plays become 2 loops.
        QTest::newRow("250/1000 s, three plays") << 250 << 1000 << 250 << 3 << 2;
        // A delay of 0 must not come out as 0, which would make a movie spin; the reader reports
        // 10 ms at least.
        QTest::newRow("0 s waits the least") << 0 << 10 << 10 << 2 << 1;
        // The largest delay the 16-bit fields can hold: 65535 * 1000 = 65535000 ms, which still
        // fits an int.
        QTest::newRow("65535/1 s") << 65535 << 1 << 65535000 << 0 << -1;
    }

    void delays_and_loops() {
        QFETCH(int, num);
        QFETCH(int, den);
        QFETCH(int, delay);
        QFETCH(int, plays);
        QFETCH(int, loops);
        TestApng apng = animation({full(qRgb(1, 2, 3)), full(qRgb(200, 100, 0)), full(qRgb(0, 90, 250))});
        apng.plays = quint32(plays);
        // Only the middle frame gets the tested delay. Its neighbours keep 1/10 s, so a delay
        // taken from the wrong frame shows as 100.
        apng.frames[1].delay_num = quint16(num);
        apng.frames[1].delay_den = quint16(den);
        QBuffer buffer;
        buffer.setData(apng.bytes());
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        QCOMPARE(reader.loopCount(), loops);
        QCOMPARE(reader.nextImageDelay(), 100);  // the first frame's, before anything is read
        // After a read, the reader reports the delay of the frame it has just given, so the list
        // runs in step with the frames.
        const int delays[] = {100, delay, 100};
        for (int d : delays) {
            QVERIFY(!reader.read().isNull());
            QCOMPARE(reader.nextImageDelay(), d);
        }
        QVERIFY(!reader.canRead());

        QBuffer again;
        again.setData(apng.bytes());
        QMovie movie(&again);
        QCOMPARE(movie.loopCount(), loops);
        QVERIFY(movie.jumpToNextFrame());
        QVERIFY(movie.jumpToNextFrame());
        // (less the time QMovie took to get the frame)
        QVERIFY2(movie.nextFrameDelay() <= delay && movie.nextFrameDelay() >= delay - 100,
                 qPrintable(QString::number(movie.nextFrameDelay())));
    }

    // A finite animation stops on its last frame after its plays.
    void plays_end_on_the_last_frame() {
        TestApng apng = animation({full(qRgb(10, 10, 10)), full(qRgb(90, 0, 0)), full(qRgb(0, 0, 90))});
        // Short delays keep the whole run near 2 * 3 * 20 = 120 ms, far below the 3 seconds it may
        // wait.
        for (TestFrame& f : apng.frames) f.delay_num = 2, f.delay_den = 100;  // 20 ms
        apng.plays = 2;
        QBuffer buffer;
        buffer.setData(apng.bytes());
        QMovie movie(&buffer);
        // Both spies are attached before start(), so the first frame's signal is counted too.
        QSignalSpy finished(&movie, &QMovie::finished);
        QSignalSpy frames(&movie, &QMovie::frameChanged);
        movie.start();
        QVERIFY(finished.wait(3000));
        // Two plays of three frames. One more would mean that the movie went back to the first
        // frame before it stopped.
        QCOMPARE(frames.count(), 6);
        const QString apart = first_apart(movie.currentImage(), composed_frames(apng).back());
        QVERIFY2(apart.isEmpty(), qPrintable(apart));
    }

    void stills_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QImage>("image");
        const QImage picture = patterned(kCanvas, qRgb(40, 80, 120));
        // Without an acTL chunk the reader must leave the file to Qt's own PNG reader, which the
        // format name proves.
        QTest::newRow("a plain PNG is Qt's") << plain_png(picture) << QByteArray("png") << picture;
        TestApng one = animation({full(qRgb(40, 80, 120))});
        QTest::newRow("one frame") << one.bytes() << QByteArray("apng") << one.frames[0].image;
        TestApng one_hidden = one;
        // The red image must not appear: the still shown is the animation's only frame, not the
        // default image.
        one_hidden.hidden_default = patterned(kCanvas, qRgb(255, 0, 0));
        QTest::newRow("one frame after a default image outside the animation")
            << one_hidden.bytes() << QByteArray("apng") << one.frames[0].image;
        // acTL after the image data: not an animation, Qt's reader shows it.
        QByteArray late = plain_png(picture);
        // The search finds the chunk's type, and the 4 bytes before it are its length, so the new
        // chunk goes in between two whole chunks.
        late.insert(late.indexOf("IEND") - 4, png_chunk("acTL", be32(2) + be32(0)));
        QTest::newRow("acTL after IDAT") << late << QByteArray("png") << picture;
    }

    void stills() {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, format);
        QFETCH(QImage, image);
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        QCOMPARE(reader.format(), format);
        QCOMPARE(reader.imageCount(), 1);
        // An animation of one frame still reports the format apng, but it must not claim to be
        // animated.
        QVERIFY(!reader.supportsAnimation());
        const QString apart = first_apart(reader.read(), image);
        QVERIFY2(apart.isEmpty(), qPrintable(apart));
    }

    // An animation whose chunks break the format's rules shows its default
    // image, still.
    void broken_animation_shows_the_default_image_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QImage>("image");
        TestApng good = every_operation();
        // The first frame covers the canvas and no separate default image is set, so it is stored
        // in IDAT and is also what a still reader shows.
        const QImage first = good.frames[0].image;
        const QByteArray bytes = good.bytes();
        // One byte of the chunk's data changed (its CRC left as it was), and
        // where the chunk's type stands.
        const auto corrupt_in = [&](const char* type, int occurrence, int at, char value) {
            // Occurrences count from 0, and the byte's place counts from the start of the chunk's
            // data, after the 4 bytes of the type.
            QByteArray b = bytes;
            int pos = -1;
            for (int i = 0; i <= occurrence; ++i) pos = b.indexOf(type, pos + 1);
            b[pos + 4 + at] = value;
            return std::pair<QByteArray, int>(b, pos);
        };
        // The same with the CRC made right, so only the checks behind it catch it.
        const auto with_crc = [](std::pair<QByteArray, int> damaged) {
            QByteArray& b = damaged.first;
            const int pos = damaged.second;
            // The length stands in the 4 bytes before the type. The CRC covers the type and the
            // data but not the length, and it follows right after the data.
            const int length = int(qFromBigEndian<quint32>(b.constData() + pos - 4));
            b.replace(pos + 4 + length, 4, be32(png_crc(b.mid(pos, 4 + length))));
            return b;
        };
        // The changed byte belongs to the width, but here the wrong checksum alone has to be
        // enough to reject the animation.
        QTest::newRow("a damaged CRC in fcTL") << corrupt_in("fcTL", 1, 5, 7).first << first;
        // Byte 3 is the low byte of the sequence number. The first fdAT follows two fcTL chunks,
        // so its number is 2, and it becomes 9.
        QTest::newRow("a sequence number out of order") << with_crc(corrupt_in("fdAT", 0, 3, 9)) << first;
        // Byte 15 is the low byte of the x offset. The frame is 12 wide and moves from 8 to 100,
        // on a canvas 24 wide.
        QTest::newRow("a frame past the canvas's right edge") << with_crc(corrupt_in("fcTL", 2, 15, 100)) << first;
        QTest::newRow("dispose_op 3") << with_crc(corrupt_in("fcTL", 1, 24, 3)) << first;
        QTest::newRow("blend_op 2") << with_crc(corrupt_in("fcTL", 1, 25, 2)) << first;
        // The frame is 10 wide, so clearing the low byte of its width leaves 0.
        QTest::newRow("a zero width") << with_crc(corrupt_in("fcTL", 1, 7, 0)) << first;
        TestApng more = good;
        more.frame_count = 5;
        QTest::newRow("acTL counts more frames than there are") << more.bytes() << first;
        TestApng fewer = good;
        fewer.frame_count = 2;
        QTest::newRow("acTL counts fewer frames than there are") << fewer.bytes() << first;
        TestApng zero = good;
        zero.frame_count = 0;
        QTest::newRow("acTL counts no frame") << zero.bytes() << first;
        QByteArray no_data = bytes;
        const int fdat = no_data.indexOf("fdAT") - 4;
        // Takes the chunk out whole: its data plus 12 bytes for length, type and CRC. The sequence
        // numbers then also jump from 1 to 3.
        no_data.remove(fdat, 12 + int(qFromBigEndian<quint32>(no_data.constData() + fdat)));
        QTest::newRow("a frame without data") << no_data << first;
        // The first fcTL says the default image is smaller than the canvas.
        QTest::newRow("a default image frame smaller than the canvas") << with_crc(corrupt_in("fcTL", 0, 11, 5)) << first;
    }

    void broken_animation_shows_the_default_image() {
        QFETCH(QByteArray, bytes);
        QFETCH(QImage, image);
        int count = 0;
        const std::vector<QImage> frames = read_all(bytes, nullptr, &count);
        // The count has to agree with what can be read: a reader that still announced four frames
        // would keep a movie waiting for them.
        QCOMPARE(count, 1);
        QCOMPARE(int(frames.size()), 1);
        const QString apart = first_apart(frames[0], image);
        QVERIFY2(apart.isEmpty(), qPrintable(apart));
    }

    // Cut short anywhere, or with bytes changed at random, a file reads as
    // far as it goes, as a still or as nothing; never past its end (the
    // sanitizer build runs this too).
    void damaged_files_never_crash() {
        TestApng apng = every_operation();
        // Two chunks per frame, so that some cuts fall between the parts of one frame's data.
        apng.pieces = 2;
        const QByteArray bytes = apng.bytes();
        // Tries every length from an empty file up to one byte short of the whole.
        for (int cut = 0; cut < bytes.size(); ++cut) {
            int count = 0;
            const std::vector<QImage> frames = read_all(bytes.left(cut), nullptr, &count);
            // Even with only the last byte missing, a cut file must not play: it gives its default
            // image or nothing.
            QVERIFY2(frames.size() <= 1, qPrintable(QStringLiteral("cut at %1").arg(cut)));
            QBuffer buffer;
            buffer.setData(bytes.left(cut));
            QMovie movie(&buffer);
            // The loop is bounded because an intact animation would repeat for ever. The body is
            // empty because decoding the frames is all that matters here.
            for (int i = 0; i < 8 && movie.jumpToNextFrame(); ++i) {
            }
        }
        // A fixed seed, so every run damages the same bytes and a failure can be repeated.
        QRandomGenerator random(2026);
        for (int round = 0; round < 400; ++round) {
            QByteArray b = bytes;
            const int changes = 1 + int(random.bounded(4));
            // The first 8 bytes are the signature and are left alone, or the file would no longer
            // be taken for a PNG.
            for (int i = 0; i < changes; ++i) b[int(random.bounded(b.size() - 8)) + 8] = char(random.bounded(256));
            // The result is not checked, since a random change may happen to leave a valid
            // animation.
            read_all(b);
            QBuffer buffer;
            buffer.setData(b);
            QMovie movie(&buffer);
            for (int i = 0; i < 8 && movie.jumpToNextFrame(); ++i) {
            }
        }
        // With every CRC made right again, the damage reaches the checks
        // behind them and the PNG reader.
        for (int round = 0; round < 400; ++round) {
            QByteArray b = bytes;
            const int at = int(random.bounded(b.size() - 8)) + 8;
            b[at] = char(random.bounded(256));
            // Walks from chunk to chunk after the signature; a chunk takes at least 12 bytes, so
            // the walk stops when fewer are left.
            for (int pos = 8; pos + 12 <= b.size();) {
                const quint32 length = qFromBigEndian<quint32>(b.constData() + pos);
                // The damaged byte may be part of a length. One that reaches past the end stops
                // the walk, and the chunks from there on keep the checksums they had.
                if (length > quint32(b.size() - pos - 12)) break;
                // The checksum is worked out over the type and the data, 4 + length bytes, and is
                // written over the 4 bytes that follow them.
                b.replace(pos + 8 + int(length), 4, be32(png_crc(b.mid(pos + 4, 4 + int(length)))));
                pos += 12 + int(length);
            }
            read_all(b);
        }
    }

    // Sizes and counts from the file allocate nothing before they are
    // checked: a canvas past the limit is refused outright.
    void hostile_sizes_are_refused_data() {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray frame = rgba_data(patterned({4, 4}, qRgb(1, 1, 1)));
        // Written by hand with unsigned sizes, because the signed numbers of a QSize do not hold
        // 2^32 - 1.
        const auto header = [](quint32 w, quint32 h) {
            return png_signature() + png_chunk("IHDR", be32(w) + be32(h) + char(8) + char(6) + QByteArray(3, '\0'));
        };
        const QByteArray tail = png_chunk("acTL", be32(2) + be32(0)) +
                                png_chunk("fcTL", be32(0) + be32(4) + be32(4) + be32(0) + be32(0) + be16(1) +
                                                      be16(10) + char(0) + char(0)) +
                                png_chunk("IDAT", frame) + png_chunk("IEND", {});
        // At 4 bytes per pixel this canvas would take 40 GB, although the file itself is tiny.
        QTest::newRow("a 100000 x 100000 canvas") << header(100000, 100000) + tail;
        QTest::newRow("a 2^31 - 1 wide canvas") << header(0x7fffffff, 1) + tail;
        QTest::newRow("a 2^32 - 1 high canvas") << header(1, 0xffffffff) + tail;
        QTest::newRow("no IHDR") << png_signature() + tail;
        // The length claims almost 2 GB, but only the type and a few compressed bytes follow, so
        // it must be compared with what the file really holds.
        QByteArray huge_chunk = png_signature() + ihdr({4, 4}) + be32(0x7ffffff0) + QByteArray("IDAT") + frame;
        QTest::newRow("a chunk longer than the file") << huge_chunk;
    }

    void hostile_sizes_are_refused() {
        QFETCH(QByteArray, bytes);
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        // Asks for the apng reader by name, where the tests above let Qt pick one from the
        // content.
        QImageReader reader(&buffer, "apng");
        QVERIFY(reader.read().isNull());
        // Nothing can be shown here, so the count is 0, unlike a broken animation, which still
        // counts as one still image.
        QCOMPARE(reader.imageCount(), 0);
    }

    // QMovie and QImageReader find the reader from a file's name as well:
    // .apng for any PNG, .png for an animated one.
    void found_by_file_name() {
        QTemporaryDir dir;
        TestApng apng = every_operation();
        const std::vector<QImage> expected = composed_frames(apng);
        // The name in capitals checks that the ending is matched whatever its case. Where the file
        // system ignores case it overwrites the first file with the same bytes.
        for (const char* name : {"anim.apng", "anim.png", "anim.APNG"}) {
            const QString path = dir.filePath(name);
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(apng.bytes());
            // Closing writes out what is still buffered; the readers below open the file again by
            // its path.
            file.close();
            QImageReader reader(path);
            QCOMPARE(reader.imageCount(), 4);
            QMovie movie(path);
            QVERIFY2(movie.isValid(), name);
            QCOMPARE(movie.frameCount(), 4);
            for (const QImage& frame : expected) {
                QVERIFY(movie.jumpToNextFrame());
                // The tolerance is 1 because this animation has frames that are blended over
                // others.
                QVERIFY2(first_apart(movie.currentImage(), frame, 1, true).isEmpty(), name);
            }
        }
        // A still PNG keeps Qt's own reader, and writing PNG files is Qt's as before.
        const QString still = dir.filePath("still.png");
        QVERIFY(patterned(kCanvas, qRgb(3, 4, 5)).save(still));
        QImageReader reader(still);
        // The ending .png alone must not bring in the apng reader; the content decides.
        QCOMPARE(reader.format(), QByteArray("png"));
        QVERIFY(first_apart(reader.read(), patterned(kCanvas, qRgb(3, 4, 5))).isEmpty());
    }
};

// Supplies main() with an application object, whose event loop the timed movie test depends on.
QTEST_MAIN(TestApngReader)
#include "test_apng_reader.moc"

// Renders the dialog's own icon artwork for the desktop, so the menu, the
// taskbar and Explorer show the same picture as the window. Run at build
// time:
//   render_icon OUTPUT_DIR NAME SIZE...   hicolor theme layout, one PNG a size
//   render_icon --ico FILE SIZE...        one Windows .ico holding every size
#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/app_icon.h"

namespace {

QByteArray Png(int size) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    zn84::DrawAppIcon(size).save(&buffer, "PNG");
    return bytes;
}

void PutLe(QByteArray& out, unsigned value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// An .ico of PNG images (Windows Vista and later read those): the 6-byte
// header, one 16-byte entry per image, then the images.
bool WriteIco(const QString& file, const std::vector<int>& sizes) {
    std::vector<QByteArray> images;
    for (int size : sizes) images.push_back(Png(size));
    QByteArray out;
    PutLe(out, 0, 2);
    PutLe(out, 1, 2);  // an icon, not a cursor
    PutLe(out, static_cast<unsigned>(sizes.size()), 2);
    unsigned offset = 6 + 16 * static_cast<unsigned>(sizes.size());
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const unsigned side = sizes[i] >= 256 ? 0 : static_cast<unsigned>(sizes[i]);  // 0 means 256
        PutLe(out, side, 1);
        PutLe(out, side, 1);
        PutLe(out, 0, 1);  // no palette
        PutLe(out, 0, 1);
        PutLe(out, 1, 2);   // planes
        PutLe(out, 32, 2);  // bits per pixel
        PutLe(out, static_cast<unsigned>(images[i].size()), 4);
        PutLe(out, offset, 4);
        offset += static_cast<unsigned>(images[i].size());
    }
    for (const QByteArray& image : images) out.append(image);
    QFile f(file);
    return f.open(QIODevice::WriteOnly) && f.write(out) == out.size();
}

bool ParseSizes(int first, int argc, char** argv, std::vector<int>& sizes) {
    for (int i = first; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        if (size <= 0 || size > 256) {
            std::fprintf(stderr, "render_icon: bad size %s\n", argv[i]);
            return false;
        }
        sizes.push_back(size);
    }
    return !sizes.empty();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fputs("usage: render_icon OUTPUT_DIR NAME SIZE... | render_icon --ico FILE SIZE...\n",
                   stderr);
        return 2;
    }
    std::vector<int> sizes;
    if (QString::fromLocal8Bit(argv[1]) == QStringLiteral("--ico")) {
        if (!ParseSizes(3, argc, argv, sizes)) return 2;
        if (!WriteIco(QString::fromLocal8Bit(argv[2]), sizes)) {
            std::fprintf(stderr, "render_icon: cannot write %s\n", argv[2]);
            return 1;
        }
        return 0;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    const QString name = QString::fromLocal8Bit(argv[2]);
    if (!ParseSizes(3, argc, argv, sizes)) return 2;
    for (int size : sizes) {
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(root).arg(size);
        const QString file = QStringLiteral("%1/%2.png").arg(folder, name);
        if (!QDir().mkpath(folder) || !zn84::DrawAppIcon(size).save(file, "PNG")) {
            std::fprintf(stderr, "render_icon: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}

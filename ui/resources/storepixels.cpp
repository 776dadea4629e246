// tessary-store-pixels IN.png OUT [IN.png OUT ...]: stores each PNG's
// pixels for the program's resources (storedpixels.h). Run by the build.

#include "storedpixels.h"

#include <QFile>
#include <QImage>

#include <cstdio>

// Handles the pairs in order and stops at the first failure; outputs already written stay.
int main(int argc, char *argv[])
{
    // argc counts the program name too, so whole pairs make it odd: 3 for one pair, 5 for two.
    if (argc < 3 || argc % 2 != 1) {
        std::fputs("usage: tessary-store-pixels IN.png OUT [IN.png OUT ...]\n", stderr);
        return 2;
    }
    for (int i = 1; i + 1 < argc; i += 2) {
        const QString in = QString::fromLocal8Bit(argv[i]);
        const QString out = QString::fromLocal8Bit(argv[i + 1]);
        const QImage picture(in, "png");
        if (picture.isNull()) {
            std::fprintf(stderr, "tessary-store-pixels: %s is not a PNG picture\n", argv[i]);
            return 1;
        }
        const QByteArray bytes = StoredPixels::encode(picture);
        QFile file(out);
        // Flushing brings out write errors that buffering would hide until the file closes.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()
            || !file.flush()) {
            std::fprintf(stderr, "tessary-store-pixels: cannot write %s: %s\n", argv[i + 1],
                         qPrintable(file.errorString()));
            // Leaves no partial output behind; the error text is read before this.
            file.remove();
            return 1;
        }
    }
    return 0;
}

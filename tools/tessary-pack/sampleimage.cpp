// Writes a deterministic stand-in firmware image for the sample packages:
// a mix of repeated and pseudo-random blocks, so that it compresses like a
// real image does.
//
//   tessary-sample-image SIZE SEED OUTPUT

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: tessary-sample-image SIZE SEED OUTPUT\n");
        return 2;
    }
    const unsigned long size = std::strtoul(argv[1], nullptr, 0);
    uint32_t state = uint32_t(std::strtoul(argv[2], nullptr, 0)) | 1u;
    if (size == 0 || size > 64ul * 1024 * 1024) {
        std::fprintf(stderr, "tessary-sample-image: SIZE must be 1 to 64 MiB\n");
        return 2;
    }
    std::vector<unsigned char> image(size);
    for (unsigned long i = 0; i < size; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Every other 256-byte block is a simple counting pattern.
        image[i] = ((i >> 8) & 1) ? (unsigned char)(state >> 24) : (unsigned char)(i & 0x3F);
    }
    FILE *out = std::fopen(argv[3], "wb");
    if (!out || std::fwrite(image.data(), 1, image.size(), out) != image.size() || std::fclose(out) != 0) {
        std::fprintf(stderr, "tessary-sample-image: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}

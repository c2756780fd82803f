// gen_kwdemodl TABLE TOPICS OUTDIR: writes the data files of the trail
// resource library (placeholder pictures, topic texts, sounds and the numeric
// records) as data/resources.txt lists them, the cursor, and
// OUTDIR/kwdemodl_data.rc naming each file for the resource script.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tools/rc/iconfile.h"
#include "tools/wave/wavewriter.h"

namespace {

using Bytes = std::vector<uint8_t>;

void put16(Bytes& b, int v) {
    b.push_back(static_cast<uint8_t>(v & 0xFF));
    b.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

// A picture: bands and a diagonal so that orientation and size show.
Bytes picture(int id, int w, int h) {
    const int stride = (w + 3) & ~3;
    Bytes b(static_cast<size_t>(stride) * static_cast<size_t>(h), 0);
    for (int row = 0; row < h; ++row)  // row 0 of the data is the bottom row
        for (int x = 0; x < w; ++x) {
            const int y = h - 1 - row;
            uint8_t v = static_cast<uint8_t>(16 + (id % 200) + (y * 8 / std::max(h, 1)));
            if (x == 0 || y == 0 || x == w - 1 || y == h - 1) v = 255;
            else if (x * h / std::max(w, 1) == y) v = 0;
            b[static_cast<size_t>(row) * static_cast<size_t>(stride) + static_cast<size_t>(x)] = v;
        }
    return b;
}

Bytes topicText(const std::string& title, size_t size) {
    std::string t = "Topic text for \"" + title + "\": a placeholder paragraph that stands for the guide book's "
                    "entry on this subject, written in the Windows ANSI code page (caf\xE9, se\xF1or, na\xEFve).";
    const std::string filler = " More of the placeholder paragraph follows here.";
    while (t.size() < size - 1) t += filler;
    t.resize(size - 1);
    if (t.back() == ' ') t.back() = '.';
    Bytes b(t.begin(), t.end());
    b.push_back(0);
    return b;
}

Bytes wave(size_t size, uint32_t rate, int id) {
    const double freq = 220.0 * (1 + id % 5);
    Bytes samples(size - 44);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] =
            static_cast<uint8_t>(128 + 60 * std::sin(2 * M_PI * freq * static_cast<double>(i) / rate));
    return tools::wave::makeWave(samples, rate);
}

// Placement records: x, y, width, height, picture; further bytes zero.
std::map<int, std::vector<int>> placements() {
    std::map<int, std::vector<int>> p = {
        {1201, {0, 0, 620, 420, 10003}}, {1401, {0, 0, 620, 420, 1400}}, {1501, {0, 0, 620, 381, 0}},
        {4721, {0, 0, 193, 250, 0}},     {4722, {193, 0, 136, 250, 16180}},
        {30000, {5, 10, 230, 30, 31000}}, {30001, {40, 66, 150, 37, 31001}},
    };
    for (int i = 0; i < 4; ++i) p[2307 + i] = {0, 0, 138, 32, 2300 + i};
    for (int id = 10301; id <= 10312; ++id) p[id] = {0, 0, 75, 34, id};
    for (int id = 15107; id <= 15120; ++id) p[id] = {0, 32, 118, 30, id};
    return p;
}

// Landmark k: kind, figures and ways on, as the route runs.
Bytes landmark(int k) {
    static const int percent[18] = {100, 100, 100, 125, 125, 150, 150, 150, 175, 175, 175, 200, 200, 225, 250, 250, 250, 250};
    static const int count[18] = {34, 39, 7, 27, 13, 28, 35, 63, 25, 33, 62, 26, 61, 24, 31, 29, 17, 71};
    static const int ways[18][4] = {{1, 102, 0, 0},  {2, 83, 0, 0},   {3, 120, 0, 0},   {4, 250, 0, 0},
                                    {5, 86, 0, 0},   {6, 190, 0, 0},  {7, 102, 0, 0},   {8, 57, 9, 125},
                                    {9, 162, 0, 0},  {10, 144, 0, 0}, {11, 57, 0, 0},   {12, 182, 0, 0},
                                    {13, 114, 0, 0}, {14, 160, 0, 0}, {15, 55, 16, 125}, {16, 120, 0, 0},
                                    {17, 100, 18, 0}, {0, 0, 0, 0}};
    std::map<int, std::vector<int>> rivers = {{1, {2, 600, 3, 1, 0}}, {2, {2, 220, 2, 0, 0}},
                                              {8, {40, 400, 5, 1, 0}}, {11, {12, 1000, 7, 0, 1}}};
    const bool fort = k == 3 || k == 5 || k == 9 || k == 12 || k == 14;
    const int kind = rivers.count(k) ? 1 : fort ? 2 : 0;
    Bytes b;
    put16(b, k), put16(b, kind), put16(b, percent[k]), put16(b, k * 6 / 18);
    for (int i = 0; i < 5; ++i) put16(b, kind == 1 ? rivers[k][static_cast<size_t>(i)] : 0);
    for (int v : ways[k]) put16(b, v);
    for (int r = 0; r < 12; ++r)
        for (int c = 0; c < 11; ++c) b.push_back(static_cast<uint8_t>((r + c + k) % 6));
    // Pictures 15107-15118 go in order to the landmarks 3-16 that are not rivers.
    int picture = 0;
    if (k == 17) picture = 15120;
    else if (kind == 1) picture = 15119;
    else if (k >= 3) {
        picture = 15107;
        for (int j = 3; j < k; ++j)
            if (!rivers.count(j)) ++picture;
    }
    put16(b, picture);
    for (int i = 0; i < 6; ++i) put16(b, k <= 16 ? 15400 + 10 * k : 0);
    put16(b, k == 0 ? 19030 : fort ? 19033 : 0);
    for (int i = 0; i < 3; ++i) put16(b, 16181 + (k + i * 7) % 23);
    put16(b, 0);
    put16(b, count[k]);
    return b;
}

Bytes pictureSet(int n) {
    Bytes b;
    put16(b, 0), put16(b, n), put16(b, 0), put16(b, n <= 12 ? 0 : n <= 31 ? 1 : 3);
    put16(b, 600 + n), put16(b, 700 + (n - 1) * 128 / 33);
    std::vector<int> pics;
    if (n == 1) pics.assign(4, 15570);
    else if (n == 29) pics = {20244, 20244, 20244, 20244, 20209};
    else pics.assign(static_cast<size_t>(4 + 2 * (n % 3)), 20200 + 2 * (n - 2));
    pics.resize(8, 0);
    for (int p : pics) put16(b, p);
    put16(b, 0);
    const int lm = 1200 + (n - 1) % 12;
    put16(b, n % 2 ? lm : 0), put16(b, n % 2 ? 0 : lm);
    static const int numbers[4] = {18, 45, 60, 67};
    put16(b, n % 9 == 0 ? numbers[(n / 9) % 4] : -1);
    put16(b, n % 2);
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: gen_kwdemodl TABLE TOPICS OUTDIR\n");
        return 2;
    }
    namespace fs = std::filesystem;
    const fs::path out = argv[3];
    fs::create_directories(out);
    std::vector<std::string> topics;
    {
        std::ifstream f(argv[2]);
        for (std::string line; std::getline(f, line);)
            if (!line.empty()) topics.push_back(line);
    }
    std::ifstream table(argv[1]);
    if (!table || topics.size() != 73) {
        std::fprintf(stderr, "gen_kwdemodl: cannot read %s or %s\n", argv[1], argv[2]);
        return 1;
    }
    const auto places = placements();
    std::ostringstream rc;
    rc << "// Generated by gen_kwdemodl from data/resources.txt; do not edit.\n";
    for (std::string line; std::getline(table, line);) {
        line = line.substr(0, line.find('#'));
        std::istringstream in(line);
        int type = 0, id = 0;
        size_t size = 0;
        std::string kind;
        if (!(in >> type >> id >> size >> kind)) continue;
        Bytes data;
        if (kind == "picture") {
            int w = 0, h = 0;
            in >> w >> h;
            data = picture(id, w, h);
        } else if (kind == "block") {
            data.assign(size, 0);
            if (id != 200)
                for (size_t i = 0; i < size; ++i) data[i] = static_cast<uint8_t>(i * 7 + static_cast<size_t>(id));
        } else if (kind == "text") {
            data = topicText(topics.at(static_cast<size_t>(id - 22100)), size);
        } else if (kind == "wave") {
            uint32_t rate = 0;
            in >> rate;
            data = wave(size, rate, id);
        } else if (kind == "placement") {
            for (int v : places.at(id)) put16(data, v);
            data.resize(size, 0);
        } else if (kind == "strip") {
            for (int v : {0, 381, 618, 40}) put16(data, v);
        } else if (kind == "landmark") {
            data = landmark(id - 1200);
        } else if (kind == "pictureset") {
            data = pictureSet(id);
        } else {
            continue;  // compiled from the script itself
        }
        if (data.size() != size) {
            std::fprintf(stderr, "gen_kwdemodl: %d %d is %zu bytes, the table says %zu\n", type, id, data.size(), size);
            return 1;
        }
        const std::string name = std::to_string(type) + "_" + std::to_string(id) + ".bin";
        if (!tools::rc::writeBytes((out / name).string(), data)) return 1;
        rc << id << " " << (type == 10 ? std::string("RCDATA") : std::to_string(type)) << " \"" << name << "\"\n";
    }
    // The cursor: an arrow-like cross with its hot spot at the centre.
    std::vector<std::string> rows(32, std::string(32, ' '));
    for (int i = 4; i < 28; ++i) {
        rows[static_cast<size_t>(i)][16] = '#';
        rows[16][static_cast<size_t>(i)] = '#';
        rows[static_cast<size_t>(i)][15] = 'o';
    }
    if (!tools::rc::writeBytes((out / "cursor2400.cur").string(), tools::rc::makeCursorFile(rows, 16, 16))) return 1;
    const std::string text = rc.str();
    return tools::rc::writeBytes((out / "kwdemodl_data.rc").string(), Bytes(text.begin(), text.end())) ? 0 : 1;
}

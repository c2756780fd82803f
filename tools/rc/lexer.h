// The script's preprocessor and tokens (private to the compiler).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tools::rc {

struct Token {
    enum Kind { Word, Number, String, Punct, End } kind = End;
    std::string text;     // word, string contents, or the punctuation character
    uint32_t value = 0;   // numbers
    bool isLong = false;  // numbers with an L suffix
    std::string file;
    int line = 0;
};

// Reads the script and everything it includes into one stream of tokens,
// with #define'd names replaced. Returns false with "file:line: message".
class Preprocessor {
public:
    explicit Preprocessor(std::vector<std::string> includeDirs) : includeDirs_(std::move(includeDirs)) {}
    bool run(const std::string& text, const std::string& file, const std::string& dir, std::vector<Token>& out,
             std::string& error);
    bool runFile(const std::string& path, std::vector<Token>& out, std::string& error);
    const std::vector<std::string>& filesRead() const { return filesRead_; }
    std::string findFile(const std::string& name, const std::string& fromDir) const;

private:
    bool tokenizeLine(const std::string& line, const std::string& file, int lineNo, std::vector<Token>& out,
                      std::string& error);
    void expand(const Token& t, std::vector<Token>& out, int depth);

    std::vector<std::string> includeDirs_;
    std::vector<std::string> filesRead_;
    std::map<std::string, std::vector<Token>> defines_;
    int includeDepth_ = 0;
    size_t expansions_ = 0;
    bool overflow_ = false;
};

}  // namespace tools::rc

/*
 * Turns the bytes of conversation resources into trees of lines and choices, and walks a player
 * through them. parseTree drives a TreeReader whose cursor runs forward once over fixed-size
 * records, with empty-text records closing lists. ConversationWalk then points into the finished
 * tree: offer fills the buttons from the current node, and choose marks what was asked, moves down
 * or up, and offers again. The walk writes its asked marks into the tree and holds plain pointers
 * to its nodes, so the tree must outlive it. The describe functions print either kind of data as
 * text.
 */
#include "trail/game/conversation.h"

#include <cstdio>

#include "trail/game/le_bytes.h"

namespace trail {

namespace {

// Each level of nesting takes at least two records; no tree of the game comes
// near this, and a hostile one cannot run the walk out of stack.
constexpr int kMaxDepth = 200;

// Callers may pass a null error when they do not want the reason.
void fail(std::string* error, const std::string& why) {
    if (error) *error = why;
}

class TreeReader {
public:
    // Counts whole records only, so a partial one at the end is ignored: 652 bytes less the 4 of
    // header leave 648, which holds two records of 274. Under 4 bytes the count is 0, which also
    // keeps the subtraction from wrapping.
    TreeReader(std::span<const uint8_t> bytes, std::string* error)
        : bytes_(bytes), error_(error),
          records_(bytes.size() < ConversationTree::kHeaderBytes
                       ? 0
                       : (bytes.size() - ConversationTree::kHeaderBytes) / ConversationTree::kRecordBytes) {}

    // The text starts at byte 18, and a zero there makes the record a marker. Past the end this is
    // false too, so the loops stop there and the skip that follows reports the missing marker.
    bool hasText(size_t index) const {
        return index < records_ && bytes_[offset(index) + 18] != 0;
    }

    // The record at the cursor, which moves on; false when it is not there whole.
    bool take(TopicLine& line) {
        if (cursor_ >= records_) return refuse("record " + std::to_string(cursor_) + " lies past the end of the tree");
        const size_t at = offset(cursor_);
        // The first two bytes of the record are not read; each line starts out as not asked.
        line.asked = 0;
        line.level = readLe16(bytes_, at + 2);
        line.action = readActionRecord(bytes_, at + 4);
        line.condition = {readLe16(bytes_, at + 12), readLe16(bytes_, at + 14)};
        line.speech = readLe16(bytes_, at + 16);
        const auto text = bytes_.subspan(at + 18, ConversationTree::kTextBytes);
        size_t n = 0;
        while (n < text.size() && text[n] != 0) ++n;
        // A text without a zero byte is refused before the cursor moves, so the message names the
        // right record.
        if (n == text.size()) return refuse("the text of record " + std::to_string(cursor_) + " has no end");
        line.text.assign(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
        ++cursor_;
        return true;
    }

    // Steps over a marker record without looking at its contents, but still insists that it is
    // there.
    bool skip() {
        if (cursor_ >= records_) return refuse("record " + std::to_string(cursor_) + " lies past the end of the tree");
        ++cursor_;
        return true;
    }

    // Reads the node's own line, then choices until a record with empty text, which closes the
    // node. A root with choice A (which has a reply) and choice B (which has none) takes seven
    // records: root, A, reply, marker closing the reply, B, marker for no reply, marker closing
    // the root.
    bool parseNode(TopicNode& node, int depth) {
        if (depth > kMaxDepth) return refuse("the tree nests too deep");
        if (!take(node.line)) return false;
        while (hasText(cursor_)) {
            if (node.choices.size() == TopicNode::kMaxChoices)
                return refuse("a node at record " + std::to_string(cursor_) + " has more than 10 choices");
            if (!parseChoice(node, depth)) return false;
        }
        return skip();
    }

    bool parseChoice(TopicNode& node, int depth) {
        TopicLine choice;
        if (!take(choice)) return false;
        node.choices.push_back(std::move(choice));
        // The empty slot goes in together with the choice, so replies[i] belongs to choices[i]
        // even when there is no reply.
        node.replies.emplace_back();
        if (!hasText(cursor_)) return skip();
        auto reply = std::make_unique<TopicNode>();
        // Each node lives on the heap under a unique_ptr, so this address stays good when the
        // reply or the whole tree changes hands.
        reply->parent = &node;
        if (!parseNode(*reply, depth + 1)) return false;
        node.replies.back() = std::move(reply);
        return true;
    }

    size_t cursor_ = 0;

private:
    static size_t offset(size_t index) {
        return ConversationTree::kHeaderBytes + index * ConversationTree::kRecordBytes;
    }
    bool refuse(const std::string& why) {
        fail(error_, why);
        return false;
    }

    std::span<const uint8_t> bytes_;
    std::string* error_;
    size_t records_;
};

// Bytes outside printable ASCII, quotes and backslashes are written as hex, so a newline in the
// text becomes \x0a and the record stays on one line. The loop takes unsigned chars so that a byte
// above 127 prints as two digits.
void appendLine(std::string& out, int indent, const char* kind, const TopicLine& line) {
    char head[160];
    std::snprintf(head, sizeof head, "%*s%s level %u action %u %u %u if %u %u speech %u \"", indent * 2, "", kind,
                  line.level, line.action.code, line.action.arg, line.action.value, line.condition.op,
                  line.condition.arg, line.speech);
    out += head;
    for (unsigned char c : line.text) {
        if (c >= 32 && c <= 126 && c != '"' && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        }
    }
    out += "\"\n";
}

void appendNode(std::string& out, int indent, const TopicNode& node) {
    appendLine(out, indent, "line", node.line);
    for (size_t i = 0; i < node.choices.size(); ++i) {
        appendLine(out, indent + 1, "choice", node.choices[i]);
        if (node.replies[i]) appendNode(out, indent + 2, *node.replies[i]);
    }
}

}  // namespace

ActionRecord readActionRecord(std::span<const uint8_t> bytes, size_t offset) {
    return {readLe16(bytes, offset), readLe16(bytes, offset + 2), readLe32(bytes, offset + 4)};
}

std::optional<ConvData> parseConv(std::span<const uint8_t> bytes, std::string* error) {
    if (bytes.size() < ConvData::kHeaderBytes) {
        fail(error, "the conversation is " + std::to_string(bytes.size()) + " bytes, under its 16-byte header");
        return std::nullopt;
    }
    ConvData conv;
    conv.speaker = readLe16(bytes, 0);
    conv.picture = readLe16(bytes, 2);
    conv.animation = readLe16(bytes, 4);
    // The bound admits whole records only: two bytes for the tree id and three conditions of four
    // bytes each. Leftover bytes at the end are ignored.
    for (size_t at = ConvData::kHeaderBytes; at + ConvData::kRecordBytes <= bytes.size(); at += ConvData::kRecordBytes) {
        ConvRecord record;
        record.tree = readLe16(bytes, at);
        if (record.tree == 0) break;
        for (size_t c = 0; c < 3; ++c) {
            const Condition condition{readLe16(bytes, at + 2 + 4 * c), readLe16(bytes, at + 4 + 4 * c)};
            // An op of 0 ends the list, so conditions after it in the same record are dropped.
            if (condition.op == 0) break;
            record.conditions.push_back(condition);
        }
        conv.records.push_back(std::move(record));
    }
    return conv;
}

std::optional<ConversationTree> parseTree(std::span<const uint8_t> bytes, std::string* error) {
    TreeReader reader(bytes, error);
    ConversationTree tree;
    while (tree.openers.size() < ConversationTree::kMaxOpeners && reader.hasText(reader.cursor_)) {
        TopicLine opener;
        if (!reader.take(opener)) return std::nullopt;
        tree.openers.push_back(std::move(opener));
    }
    // The marker after the openers (after five, the sixth record is taken as it).
    if (!reader.skip()) return std::nullopt;
    tree.root = std::make_unique<TopicNode>();
    if (!reader.parseNode(*tree.root, 0)) return std::nullopt;
    return tree;
}

// A null tree leaves node null; offer then clears the buttons and choose does nothing. No choice
// is shown until offer has been called.
ConversationWalk::ConversationWalk(ConversationTree* tree)
    : node(tree ? tree->root.get() : nullptr), tree_(tree) {}

// Packs the matches to the left: if choices 0, 2 and 5 qualify, shown becomes {0, 2, 5, -1}. The
// holds function must be callable, is not asked about empty texts, and is not called again once
// four buttons are filled.
void ConversationWalk::offer(const Holds& holds) {
    shown = {-1, -1, -1, -1};
    if (!node) return;
    size_t n = 0;
    for (size_t i = 0; i < node->choices.size() && n < shown.size(); ++i) {
        const TopicLine& c = node->choices[i];
        if (!c.text.empty() && holds(c.condition)) shown[n++] = static_cast<int>(i);
    }
}

// Null for a button outside 0 to 3 or one with nothing on it, which lets choose use this as its
// guard.
const TopicLine* ConversationWalk::shownChoice(int button) const {
    if (!node || button < 0 || button > 3 || shown[static_cast<size_t>(button)] < 0) return nullptr;
    return &node->choices[static_cast<size_t>(shown[static_cast<size_t>(button)])];
}

// Leaves the walk one step above the given level: from depth 3, level 2 ends at depth 1, the root.
// Level 1 or 0 goes past the root, leaving node null and depth 0, and the conversation has nowhere
// left to go.
void ConversationWalk::climb(uint16_t level) {
    while (node && depth >= level) {
        node = node->parent;
        --depth;
    }
}

void ConversationWalk::choose(int button, uint32_t result, const std::function<void(TopicNode&)>& sayReply,
                              const Holds& holds) {
    if (!shownChoice(button)) return;
    const size_t index = static_cast<size_t>(shown[static_cast<size_t>(button)]);
    // Keeps the node that was on show, since climb and the steps below change node while the
    // choice and its reply still belong to this one.
    TopicNode* at = node;
    TopicLine& choice = at->choices[index];
    at->line.asked = 1;
    choice.asked = 1;
    TopicNode* reply = at->replies[index].get();
    bool climbed = false;
    if (result == 0) {
        climb(choice.level);
        climbed = true;
    } else {
        if (reply && sayReply) sayReply(*reply);
        // A level beyond the present depth leads down, but by one step only, however large it is.
        // If the reply has nothing further the walk stays where it is, though the reply has been
        // spoken.
        if (choice.level > depth) {
            // Into the reply only when it leads on (its first choice has a reply).
            if (reply && !reply->replies.empty() && reply->replies[0]) {
                node = reply;
                ++depth;
            }
        } else {
            climb(choice.level);
            climbed = true;
        }
    }
    // After a climb to the root or out of the tree the search below is skipped. Otherwise it backs
    // out of nodes whose choices have all been asked, up to the nearest one with a choice left or
    // to the root.
    const bool atTop = climbed && (!node || (tree_ && node == tree_->root.get()));
    if (!atTop) {
        auto open = [](const TopicNode* n) {
            for (const TopicLine& c : n->choices)
                if (!c.asked && !c.text.empty()) return true;
            return false;
        };
        while (node && !open(node) && node->parent) {
            node = node->parent;
            --depth;
        }
    }
    offer(holds);
}

std::string describeTree(const ConversationTree& tree) {
    std::string out;
    for (const TopicLine& opener : tree.openers) appendLine(out, 0, "opener", opener);
    if (tree.root) appendNode(out, 0, *tree.root);
    return out;
}

std::string describeConv(const ConvData& conv) {
    std::string out = "speaker " + std::to_string(conv.speaker) + " picture " + std::to_string(conv.picture) +
                      " animation " + std::to_string(conv.animation) + "\n";
    for (const ConvRecord& record : conv.records) {
        out += "tree " + std::to_string(record.tree);
        for (const Condition& c : record.conditions) out += " if " + std::to_string(c.op) + " " + std::to_string(c.arg);
        out += "\n";
    }
    return out;
}

}  // namespace trail

// The data of a conversation: the 'CONV' resource (who speaks, which topic
// tree applies where) and the 'TREE' resource (openers, then the topic tree
// in pre-order), read as the conversation screen walks them. Both readers
// check every record against the resource's length; a tree they cannot read
// whole is refused and counts as no tree at all.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "trail/game/condition.h"

namespace trail {

// The 8-byte action record of conversation lines, hot spots and scene
// scripts; codes 1, 2, 3 and 5 make it a screen request (kind, id, value).
struct ActionRecord {
    uint16_t code = 0;
    uint16_t arg = 0;
    uint32_t value = 0;
    bool operator==(const ActionRecord&) const = default;
};
ActionRecord readActionRecord(std::span<const uint8_t> bytes, size_t offset);

struct ConvRecord {
    uint16_t tree = 0;
    std::vector<Condition> conditions;  // those before the first of op 0, at most 3
};

struct ConvData {
    static constexpr size_t kHeaderBytes = 16;
    static constexpr size_t kRecordBytes = 14;
    uint16_t speaker = 0;
    uint16_t picture = 0;
    uint16_t animation = 0;
    std::vector<ConvRecord> records;  // up to the first of tree id 0 or the end
};

// Nothing (and the reason) for a resource under 16 bytes.
std::optional<ConvData> parseConv(std::span<const uint8_t> bytes, std::string* error = nullptr);

// One line of the tree: what the speaker says or what the player may say.
struct TopicLine {
    uint16_t asked = 0;
    uint16_t level = 0;
    ActionRecord action;
    Condition condition;
    uint16_t speech = 0;
    std::string text;
};

struct TopicNode {
    static constexpr int kMaxChoices = 10;
    TopicLine line;
    std::vector<TopicLine> choices;                   // at most 10
    std::vector<std::unique_ptr<TopicNode>> replies;  // reply i of choice i, null when none
    TopicNode* parent = nullptr;
};

struct ConversationTree {
    static constexpr size_t kHeaderBytes = 4;
    static constexpr size_t kRecordBytes = 274;
    static constexpr size_t kTextBytes = 256;
    static constexpr int kMaxOpeners = 5;
    std::vector<TopicLine> openers;
    std::unique_ptr<TopicNode> root;
};

// Builds the tree as the conversation screen does: up to five openers, the
// marker after them, then the root node. Nothing (and the reason) when a
// record is needed past the last whole one, a node has more than 10 choices,
// a text has no zero byte in its 256, or the nesting runs deeper than the
// game's trees ever go.
std::optional<ConversationTree> parseTree(std::span<const uint8_t> bytes, std::string* error = nullptr);

// The walk through a tree: the current node, the depth (1 at the root) and
// the choices offered on the four buttons (child indexes, -1 for none).
class ConversationWalk {
public:
    using Holds = std::function<bool(const Condition&)>;
    explicit ConversationWalk(ConversationTree* tree);
    // The choices of the current node with text whose condition holds, at
    // most four (asked ones are offered again).
    void offer(const Holds& holds);
    // The player chose button b and its action gave `result` (0: it failed).
    // With success, `sayReply` gets the choice's reply node (when it has one)
    // before the walk moves on. Then the choices are offered again.
    void choose(int button, uint32_t result, const std::function<void(TopicNode&)>& sayReply, const Holds& holds);
    const TopicLine* shownChoice(int button) const;

    TopicNode* node = nullptr;
    int depth = 1;
    std::array<int, 4> shown{-1, -1, -1, -1};

private:
    void climb(uint16_t level);
    ConversationTree* tree_;
};

// The tree as text, one record a line, for the data tool and the tests:
// openers, then the root in pre-order, indented two spaces a level.
std::string describeTree(const ConversationTree& tree);
std::string describeConv(const ConvData& conv);

}  // namespace trail

/*
 * Reads a keyword file in XML into keyword groups, financial header groups and paragraph-tag
 * mappings, and answers questions from them. Load fetches the XML library on first use, parses the
 * file into a local Content, moves that into the object and only then marks it loaded; the query
 * methods return a negative or empty answer until that has happened. Mappings are condition trees
 * whose keyword leaves point at the store of keyword groups, so those pointers must follow the
 * store when it moves. LoadKeywordConfigFile shares one loaded object per path across the process.
 */
#include "engine/layout/configuration/KeywordConfig.h"

#include "platform/dynlib/DynamicLibrary.h"
#include "platform/text/TextCodec.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <charconv>
#include <cstring>
#include <type_traits>

namespace {

// The parser is loaded when a keyword file is first read: most runs (text extraction) never read
// one, and loading it with the program brings four more libraries into every start-up.
struct XmlParser {
    // The types come from the library's headers through decltype, which does not refer to the
    // functions at link time, so no direct link to the library is needed.
    decltype(&xmlInitParser) initParser = nullptr;
    decltype(&xmlReadFile) readFile = nullptr;
    decltype(&xmlDocGetRootElement) rootElement = nullptr;
    decltype(&xmlNodeListGetString) nodeListGetString = nullptr;
    decltype(&xmlFreeDoc) freeDoc = nullptr;
    xmlFreeFunc* free = nullptr;  // a variable of the library, set by whoever hooks its allocator
};

// Null when the library or one of its exports is missing.
const XmlParser* LoadedXmlParser()
{
    // A static local is initialised once, even with several threads calling. A failure is
    // remembered too: if the library is missing on the first call, later calls return null without
    // trying again.
    static const XmlParser* const parser = []() -> const XmlParser* {
        // Kept for the process's life: its global state outlives any one reading.
        const auto* library = platform::DynamicLibrary::Resident("libxml2.so.2");
        if (!library)
            return nullptr;
        static XmlParser entries;
        // The target type is taken from the entry passed in, so the same helper fills function
        // pointers and the pointer to the library's free variable.
        const auto find = [&](auto& entry, const char* name) {
            entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(library->Export(name));
            return entry != nullptr;
        };
        if (!find(entries.initParser, "xmlInitParser") || !find(entries.readFile, "xmlReadFile") ||
            !find(entries.rootElement, "xmlDocGetRootElement") ||
            !find(entries.nodeListGetString, "xmlNodeListGetString") || !find(entries.freeDoc, "xmlFreeDoc") ||
            !find(entries.free, "xmlFree"))
            return nullptr;
        return &entries;
    }();
    return parser;
}

// Names and keywords are compared as the parser's own case-blind comparison does: ASCII letters
// only, other bytes as they are.
bool EqualsNoCase(const xmlChar* a, const char* b)
{
    // Adding 32 turns an ASCII capital into its small letter: 'K' is 75 and 'k' is 107. Working on
    // unsigned values keeps UTF-8 bytes above 127 out of the letter range.
    const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; };
    const auto* right = reinterpret_cast<const unsigned char*>(b);
    for (;; ++a, ++right) {
        if (lower(*a) != lower(*right))
            return false;
        // Both strings have the same byte here, so a zero means that both end together.
        if (!*a)
            return true;
    }
}

bool NameIs(const xmlNode* node, const char* name)
{
    // Text and comment nodes sit among the children as well, so the type is checked before the
    // name.
    return node && node->type == XML_ELEMENT_NODE && EqualsNoCase(node->name, name);
}

// The attribute's value in UTF-8; false when the element has no such attribute (names are
// compared without regard to case).
bool GetAttribute(const xmlNode* node, const char* name, std::string& value)
{
    for (const xmlAttr* attribute = node->properties; attribute; attribute = attribute->next) {
        if (!EqualsNoCase(attribute->name, name))
            continue;
        // Cannot be null here: a node exists only after Load has obtained the parser.
        const XmlParser& xml = *LoadedXmlParser();
        // The library allocates the joined value with entities replaced, and returns null when
        // there is nothing to join, as for an empty attribute. The text is copied and then handed
        // back to the library's own free function.
        xmlChar* text = xml.nodeListGetString(node->doc, attribute->children, 1);
        value = text ? reinterpret_cast<const char*>(text) : "";
        if (text)
            (*xml.free)(text);
        return true;
    }
    return false;
}

std::u16string GetTextAttribute(const xmlNode* node, const char* name)
{
    std::string value;
    // A missing and an empty attribute both come back as an empty string.
    return GetAttribute(node, name, value) ? platform::Utf8ToUtf16(value) : std::u16string();
}

bool EqualsNoCase(const std::string& a, const char* b)
{
    return EqualsNoCase(reinterpret_cast<const xmlChar*>(a.c_str()), b);
}

// 1 "true", 0 "false" (any case); -1 for anything else, a missing or an empty attribute.
int GetXmlBoolAttribute(const xmlNode* node, const char* name)
{
    // The three results let the caller choose the default: a test for == 1 treats a missing
    // attribute as false, a test for != 0 treats it as true.
    std::string value;
    if (!GetAttribute(node, name, value) || value.empty())
        return -1;
    if (EqualsNoCase(value, "true"))
        return 1;
    if (EqualsNoCase(value, "false"))
        return 0;
    return -1;
}

// The leading number of the text, as a stream would read it; 0 when there is none.
float ReadLeadingFloat(const std::string& text)
{
    size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string::npos)
        return 0;
    // std::from_chars skips no white space and takes no plus sign, so both are stepped over first.
    if (text[start] == '+')
        ++start;
    float value = 0;
    const auto result = std::from_chars(text.data() + start, text.data() + text.size(), value);
    // Text after the number is ignored, so "12pt" gives 12. A number out of range gives 0, just
    // like no number at all.
    return result.ec == std::errc() ? value : 0;
}

int ReadLeadingInt(const std::string& text)
{
    size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string::npos)
        return 0;
    if (text[start] == '+')
        ++start;
    int value = 0;
    // Parsing stops at the first character that is not a digit, so "3.7" gives 3.
    const auto result = std::from_chars(text.data() + start, text.data() + text.size(), value);
    return result.ec == std::errc() ? value : 0;
}

void ReadValues(const xmlNode* parent, std::vector<std::u16string>& values)
{
    // Nested "Values" elements are flattened in document order. A "Value" without its attribute
    // still adds an empty string.
    for (const xmlNode* child = parent->children; child; child = child->next) {
        if (NameIs(child, "Value"))
            values.push_back(GetTextAttribute(child, "value"));
        else if (NameIs(child, "Values"))
            ReadValues(child, values);
    }
}

// Reads one "Condition" into `parent`; false when it makes the mapping invalid.
bool ReadConditionElement(const xmlNode* element, CInternalNode& parent, const KeywordStore& store)
{
    if (!NameIs(element, "Condition"))
        return false;
    // The node stays in a unique_ptr until it is complete and is then released to the parent,
    // which owns it from there on. An early return therefore frees a half-built subtree and leaves
    // the parent without it.
    std::string type;
    if (!GetAttribute(element, "type", type))
        return false;
    if (EqualsNoCase(type, "OR") || EqualsNoCase(type, "AND") || EqualsNoCase(type, "NOT")) {
        const int nodeType = EqualsNoCase(type, "OR")    ? CConditionNode::kOr
                             : EqualsNoCase(type, "AND") ? CConditionNode::kAnd
                                                         : CConditionNode::kNot;
        auto node = std::make_unique<CInternalNode>(nodeType);
        // Non-element children, such as the white space between tags, are skipped; one invalid
        // child makes the whole branch invalid. The number of children is not checked here, so a
        // NOT with two of them is read and later evaluates to false.
        for (const xmlNode* child = element->children; child; child = child->next)
            if (child->type == XML_ELEMENT_NODE && !ReadConditionElement(child, *node, store))
                return false;
        parent.AddChild(node.release());
        return true;
    }
    if (EqualsNoCase(type, "Keyword")) {
        auto node = std::make_unique<CKeywordNode>();
        node->pattern = GetTextAttribute(element, "value");
        if (node->pattern.empty())
            return false;
        // Both switches are off unless the attribute says "true".
        node->ignoreCase = GetXmlBoolAttribute(element, "ignore_case") == 1;
        node->fullMatch = GetXmlBoolAttribute(element, "full_match") == 1;
        std::string length;
        node->maxPhraseLength = GetAttribute(element, "max_phrase_length", length) ? ReadLeadingInt(length) : 0;
        // Points at the store being filled; BindKeywordStore moves the pointer to the final one.
        node->store = &store;
        parent.AddChild(node.release());
        return true;
    }
    if (EqualsNoCase(type, "Font")) {
        auto node = std::make_unique<CFontNode>();
        // Keeps "not mentioned" apart from "false": bold="false" sets kBoldGiven alone and so
        // demands phrases that are not bold, while a missing attribute sets neither flag.
        if (const int bold = GetXmlBoolAttribute(element, "bold"); bold >= 0)
            node->flags |= CFontNode::kBoldGiven | (bold ? CFontNode::kBoldValue : 0);
        if (const int italic = GetXmlBoolAttribute(element, "italic"); italic >= 0)
            node->flags |= CFontNode::kItalicGiven | (italic ? CFontNode::kItalicValue : 0);
        std::string size;
        if (GetAttribute(element, "min_font_size", size) && !size.empty()) {
            node->flags |= CFontNode::kMinGiven;
            node->minSize = ReadLeadingFloat(size);
        }
        if (GetAttribute(element, "max_font_size", size) && !size.empty()) {
            node->flags |= CFontNode::kMaxGiven;
            node->maxSize = ReadLeadingFloat(size);
        }
        // The remaining switches are on unless the attribute says "false". That includes
        // full_match, whose default is the opposite of the one for keywords. An inclusive flag has
        // no effect when its bound was not given.
        if (GetXmlBoolAttribute(element, "include_min_font_size") != 0)
            node->flags |= CFontNode::kMinInclusive;
        if (GetXmlBoolAttribute(element, "include_max_font_size") != 0)
            node->flags |= CFontNode::kMaxInclusive;
        if (GetXmlBoolAttribute(element, "full_match") != 0)
            node->flags |= CFontNode::kFullMatch;
        parent.AddChild(node.release());
        return true;
    }
    return false;
}

void ReadMappings(const xmlNode* section, KeywordConfig::Content& content)
{
    for (const xmlNode* mapping = section->children; mapping; mapping = mapping->next) {
        if (!NameIs(mapping, "ParagraphTagMapping"))
            continue;
        std::u16string tag = GetTextAttribute(mapping, "mapping");
        // A mapping without a tag, with an invalid condition or with no condition ends the reading
        // of this section; the mappings read before it are kept.
        if (tag.empty())
            return;
        auto root = std::make_unique<CInternalNode>(CConditionNode::kRoot);
        for (const xmlNode* child = mapping->children; child; child = child->next)
            if (child->type == XML_ELEMENT_NODE && !ReadConditionElement(child, *root, content.keywords))
                return;
        // An empty root would match every paragraph, since a root without children evaluates to
        // true.
        if (root->children.empty())
            return;
        // File order is kept, because FindParagraphTag takes the first mapping that matches.
        content.mappings.emplace_back(std::move(tag), std::move(root));
    }
}

void ReadRoot(const xmlNode* root, KeywordConfig::Content& content)
{
    for (const xmlNode* section = root->children; section; section = section->next) {
        if (NameIs(section, "Keywords")) {
            for (const xmlNode* keyword = section->children; keyword; keyword = keyword->next) {
                if (!NameIs(keyword, "Keyword"))
                    continue;
                std::vector<std::u16string> values;
                ReadValues(keyword, values);
                const std::u16string name = GetTextAttribute(keyword, "name");
                for (const std::u16string& value : values)
                    content.keywords.Add(name, value);
            }
        } else if (NameIs(section, "FinancialHeaders")) {
            for (const xmlNode* header = section->children; header; header = header->next) {
                if (!NameIs(header, "FinancialHeader"))
                    continue;
                // Header elements with the same name add to one group, and a header without values
                // still creates its group.
                ReadValues(header, content.financialHeaders[GetTextAttribute(header, "name")]);
            }
        } else if (NameIs(section, "ParagraphTagMappings")) {
            ReadMappings(section, content);
        }
    }
}

void BindKeywordStore(CInternalNode& node, const KeywordStore& store)
{
    // Keyword and font nodes are the leaves; any other type made by the reader is an inner node,
    // which is what makes the last cast valid.
    for (CConditionNode* child : node.children) {
        if (child->type == CConditionNode::kKeyword)
            static_cast<CKeywordNode*>(child)->store = &store;
        else if (child->type != CConditionNode::kFont)
            BindKeywordStore(*static_cast<CInternalNode*>(child), store);
    }
}

} // namespace

bool KeywordConfig::Load(const char* path)
{
    // Tested before locking so that calls after a successful load need not take the mutex, and
    // again under it because another thread may have finished loading meanwhile. Once loaded, the
    // object keeps its content: a later call returns true whatever path it gets.
    if (IsLoaded())
        return true;
    std::lock_guard<std::mutex> lock(loadMutex_);
    if (IsLoaded())
        return true;
    if (!path || !*path)
        return false;
    const XmlParser* xml = LoadedXmlParser();
    if (!xml)
        return false;
    // libxml2's global state is shared with every other user in the process, so it is never
    // torn down here.
    xml->initParser();
    // The options forbid network access during parsing and keep the library from printing errors
    // and warnings. A file that cannot be read or parsed leaves the object unloaded, so Load can
    // be called again.
    xmlDoc* document = xml->readFile(path, nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!document)
        return false;
    // Filled aside, so that content_ stays untouched until reading is done. A document whose root
    // is not "Root" still counts as loaded, with empty content.
    Content content;
    const xmlNode* root = xml->rootElement(document);
    if (NameIs(root, "Root"))
        ReadRoot(root, content);
    // Can go at this point because names, values and patterns were copied out as strings of their
    // own.
    xml->freeDoc(document);
    content_ = std::move(content);
    // The keyword leaves were read against the staging store.
    for (auto& mapping : content_.mappings)
        BindKeywordStore(*mapping.second, content_.keywords);
    ++readCount_;
    // Must come last: the release store publishes the finished content, so a thread that sees the
    // flag with an acquire load also sees everything written before it.
    loaded_.store(true, std::memory_order_release);
    return true;
}

bool KeywordConfig::HasFinancialHeaders() const
{
    return IsLoaded() && !content_.financialHeaders.empty();
}

bool KeywordConfig::IsFinancialHeaderRow(const std::vector<std::u16string>& cellTexts) const
{
    if (!IsLoaded() || cellTexts.empty())
        return false;
    // A row qualifies when each of its cells fully matches, case included, some value of one and
    // the same group. With a group of "2023" and "2024", the cells "2024", "2023" qualify and
    // "2023", "Total" do not. Cells matched by values from different groups do not add up, but one
    // value may serve several cells.
    for (const auto& [name, values] : content_.financialHeaders) {
        bool all = true;
        for (const std::u16string& text : cellTexts) {
            bool any = false;
            for (const std::u16string& value : values)
                if (MatchKeyword(value, text, true, false, &content_.keywords)) {
                    any = true;
                    break;
                }
            if (!any) {
                all = false;
                break;
            }
        }
        if (all)
            return true;
    }
    return false;
}

std::u16string KeywordConfig::FindParagraphTag(const CEDOCObList& objects) const
{
    if (!IsLoaded())
        return {};
    // The first matching mapping wins, so where conditions overlap the earlier one in the file
    // decides.
    for (const auto& [tag, root] : content_.mappings)
        if (root->Evaluate(objects))
            return tag;
    return {};
}

std::shared_ptr<const KeywordConfig> LoadKeywordConfigFile(const std::string& path)
{
    // Held during the load as well, so two threads asking for the same path read the file once; a
    // request for another path waits too.
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<const KeywordConfig>> loaded;
    if (path.empty())
        return nullptr;
    std::lock_guard<std::mutex> lock(mutex);
    // The key is the path as written, so two spellings of one file are loaded separately. An entry
    // stays until the process ends, and later changes to the file are not picked up.
    if (auto found = loaded.find(path); found != loaded.end())
        return found->second;
    // Built in its final place on the heap, because the keyword leaves hold pointers to the store
    // inside the object.
    auto config = std::make_shared<KeywordConfig>();
    // A failure is not recorded, so the next call with this path tries again.
    if (!config->Load(path.c_str()))
        return nullptr;
    return loaded.emplace(path, std::move(config)).first->second;
}

// rescomp: compiles resource source files into a C++ source file that embeds
// the resources in the program (see EmbeddedResources.h of the storage kit).
//
//   rescomp -o OUT.cpp [-d OUT.d] SOURCE.rsrc.json...
//
// A source file is JSON: {"resources": [ITEM, ...]}. Each ITEM has
//   "type": a four-character type code ("MIMS") or its number,
//   "id":   an integer,
//   "name": a string (optional, "" when left out),
// and exactly one value:
//   "string": text, stored as UTF-8 with its terminating NUL;
//   "int32":  a number, stored as four little-endian bytes;
//   "bytes":  hexadecimal digits (spaces allowed), stored as they read;
//   "file":   a file whose bytes are stored, relative to the source file;
//   "message": a BMessage, stored flattened (the form BMessage::Unflatten
//             reads): {"what": CODE, "fields": [FIELD, ...]}, CODE a
//             four-character code or a number (0 when left out). A FIELD is
//             {"name": ..., "type": T, "value": V} or the same with
//             "values": [V, ...] for several items. T and V:
//               "string" text; "bool" true/false; "int8" "int16" "int32"
//               "int64" "uint8" "uint16" "uint32" "uint64" integers;
//               "float" "double" numbers; "point" [x, y];
//               "rect" [left, top, right, bottom]; "color" [r, g, b, a];
//               "message" a message as above (nested);
//               "data" {"type": CODE, "bytes": hex digits} raw data;
//               "view" a VIEW as below, stored as its archive (a message);
//   "view":   an archived view tree, stored flattened like "message": a VIEW
//             is {"class": C, "name": N, "frame": [left, top, right, bottom],
//             "resize": R, "flags": F, "color": [r, g, b, a],
//             "fields": [FIELD, ...], "children": [VIEW, ...]}, of which only
//             "class" and "frame" are needed. It becomes the archive the
//             view's class reads: "class", "_name" (when named), "_frame",
//             "_resize_mode", "_flags", "_color" (when given), the extra
//             FIELDs (the class's own archive fields, as in a message) and
//             one "_views" message per child, in order. R and F are a number
//             or a list of the names below, or'ed; R defaults to
//             B_FOLLOW_LEFT | B_FOLLOW_TOP, F to the flags the class has by
//             default.
// Two resources of one type may not share an id, nor a non-empty name.
// -d writes a make-style list of every file read, for the build's
// dependency tracking. Errors go to stderr and the exit status is 1; the
// output file is then left as it was.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include <DataIO.h>
#include <GraphicsDefs.h>
#include <Message.h>
#include <Point.h>
#include <Rect.h>
#include <TypeConstants.h>
#include <View.h>

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace
{

struct Resource {
    uint32_t type;
    int32_t id;
    std::string name;
    std::vector<unsigned char> data;
    std::string origin; // "file: resource N", for messages
};

struct Failure {
    std::string message;
};

uint32_t parse_type(const json& value, const std::string& where)
{
    if (value.is_string()) {
        std::string text = value.get<std::string>();
        if (text.size() != 4)
            throw Failure{where + ": a type code has four characters, not \"" + text + "\""};
        uint32_t code = 0;
        for (unsigned char c : text)
            code = (code << 8) | c;
        return code;
    }
    if (value.is_number_unsigned() && value.get<uint64_t>() <= UINT32_MAX)
        return value.get<uint32_t>();
    throw Failure{where + ": \"type\" must be four characters or a number"};
}

int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::vector<unsigned char> parse_hex(const std::string& text, const std::string& where)
{
    std::vector<unsigned char> bytes;
    int high = -1;
    for (char c : text) {
        if (c == ' ' || c == '\n' || c == '\t' || c == '\r')
            continue;
        int digit = hex_digit(c);
        if (digit < 0)
            throw Failure{where + ": \"bytes\" holds a character that is no hex digit"};
        if (high < 0) {
            high = digit;
        } else {
            bytes.push_back(static_cast<unsigned char>(high << 4 | digit));
            high = -1;
        }
    }
    if (high >= 0)
        throw Failure{where + ": \"bytes\" has an odd number of digits"};
    return bytes;
}

std::vector<unsigned char> read_file(const fs::path& path, const std::string& where)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw Failure{where + ": cannot read " + path.string()};
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in),
                                      std::istreambuf_iterator<char>());
}

template <typename T> T integer_value(const json& v, const std::string& where)
{
    if (!v.is_number_integer())
        throw Failure{where + ": an integer is expected"};
    if (std::numeric_limits<T>::is_signed) {
        if (!v.is_number_unsigned()) {
            int64_t i = v.get<int64_t>();
            if (i < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
                i > static_cast<int64_t>(std::numeric_limits<T>::max()))
                throw Failure{where + ": the integer does not fit its type"};
            return static_cast<T>(i);
        }
    } else if (!v.is_number_unsigned()) {
        throw Failure{where + ": the integer does not fit its type"};
    }
    uint64_t u = v.get<uint64_t>();
    if (u > static_cast<uint64_t>(std::numeric_limits<T>::max()))
        throw Failure{where + ": the integer does not fit its type"};
    return static_cast<T>(u);
}

std::vector<float> float_list(const json& v, size_t count, const std::string& where)
{
    if (!v.is_array() || v.size() != count)
        throw Failure{where + ": a list of " + std::to_string(count) + " numbers is expected"};
    std::vector<float> out;
    for (const json& item : v) {
        if (!item.is_number())
            throw Failure{where + ": a list of numbers is expected"};
        out.push_back(item.get<float>());
    }
    return out;
}

BMessage build_message(const json& description, const std::string& where, int depth);
BMessage build_view(const json& description, const std::string& where, int depth);

void add_item(BMessage* message, const std::string& name, const std::string& type, const json& v,
              const std::string& where, int depth)
{
    const char* n = name.c_str();
    status_t status;
    if (type == "string") {
        if (!v.is_string())
            throw Failure{where + ": a string is expected"};
        status = message->AddString(n, v.get<std::string>());
    } else if (type == "bool") {
        if (!v.is_boolean())
            throw Failure{where + ": true or false is expected"};
        status = message->AddBool(n, v.get<bool>());
    } else if (type == "int8") {
        status = message->AddInt8(n, integer_value<int8_t>(v, where));
    } else if (type == "int16") {
        status = message->AddInt16(n, integer_value<int16_t>(v, where));
    } else if (type == "int32") {
        status = message->AddInt32(n, integer_value<int32_t>(v, where));
    } else if (type == "int64") {
        status = message->AddInt64(n, integer_value<int64_t>(v, where));
    } else if (type == "uint8") {
        status = message->AddUInt8(n, integer_value<uint8_t>(v, where));
    } else if (type == "uint16") {
        status = message->AddUInt16(n, integer_value<uint16_t>(v, where));
    } else if (type == "uint32") {
        status = message->AddUInt32(n, integer_value<uint32_t>(v, where));
    } else if (type == "uint64") {
        status = message->AddUInt64(n, integer_value<uint64_t>(v, where));
    } else if (type == "float" || type == "double") {
        if (!v.is_number())
            throw Failure{where + ": a number is expected"};
        status = type == "float" ? message->AddFloat(n, v.get<float>())
                                 : message->AddDouble(n, v.get<double>());
    } else if (type == "point") {
        std::vector<float> f = float_list(v, 2, where);
        status = message->AddPoint(n, BPoint(f[0], f[1]));
    } else if (type == "rect") {
        std::vector<float> f = float_list(v, 4, where);
        status = message->AddRect(n, BRect(f[0], f[1], f[2], f[3]));
    } else if (type == "color") {
        if (!v.is_array() || v.size() != 4)
            throw Failure{where + ": a colour is [red, green, blue, alpha]"};
        rgb_color c{integer_value<uint8_t>(v[0], where), integer_value<uint8_t>(v[1], where),
                    integer_value<uint8_t>(v[2], where), integer_value<uint8_t>(v[3], where)};
        status = message->AddColor(n, c);
    } else if (type == "message") {
        BMessage nested = build_message(v, where, depth + 1);
        status = message->AddMessage(n, &nested);
    } else if (type == "view") {
        BMessage nested = build_view(v, where, depth + 1);
        status = message->AddMessage(n, &nested);
    } else if (type == "data") {
        if (!v.is_object() || !v.contains("type") || !v.contains("bytes") ||
            !v["bytes"].is_string())
            throw Failure{where + ": data is {\"type\": CODE, \"bytes\": hex digits}"};
        std::vector<unsigned char> bytes = parse_hex(v["bytes"].get<std::string>(), where);
        status = message->AddData(n, parse_type(v["type"], where), bytes.data(),
                                  static_cast<ssize_t>(bytes.size()), false);
    } else {
        throw Failure{where + ": unknown field type \"" + type + "\""};
    }
    if (status != B_OK)
        throw Failure{where + ": the message refused the item (status " + std::to_string(status) +
                      ")"};
}

BMessage build_message(const json& description, const std::string& where, int depth)
{
    if (depth > B_MESSAGE_MAX_NESTING)
        throw Failure{where + ": messages nested too deep"};
    if (!description.is_object())
        throw Failure{where + ": a message is {\"what\": ..., \"fields\": [...]}"};
    BMessage message(description.contains("what") ? parse_type(description["what"], where) : 0);
    if (!description.contains("fields"))
        return message;
    if (!description["fields"].is_array())
        throw Failure{where + ": \"fields\" must be a list"};
    for (const json& field : description["fields"]) {
        if (!field.is_object() || !field.contains("name") || !field["name"].is_string() ||
            !field.contains("type") || !field["type"].is_string())
            throw Failure{where + ": a field has a \"name\" and a \"type\""};
        std::string name = field["name"].get<std::string>();
        std::string type = field["type"].get<std::string>();
        std::string at = where + ": field \"" + name + "\"";
        if (name.empty())
            throw Failure{at + ": the name is empty"};
        bool one = field.contains("value");
        bool many = field.contains("values");
        if (one == many)
            throw Failure{at + ": needs exactly one of \"value\" and \"values\""};
        if (one) {
            add_item(&message, name, type, field["value"], at, depth);
        } else {
            if (!field["values"].is_array() || field["values"].empty())
                throw Failure{at + ": \"values\" must be a list of at least one item"};
            for (const json& v : field["values"])
                add_item(&message, name, type, v, at, depth);
        }
    }
    return message;
}

struct named_value {
    const char* name;
    uint32_t value;
};

constexpr named_value kViewConstants[] = {
    {"B_FOLLOW_NONE", B_FOLLOW_NONE},
    {"B_FOLLOW_ALL_SIDES", B_FOLLOW_ALL_SIDES},
    {"B_FOLLOW_ALL", B_FOLLOW_ALL},
    {"B_FOLLOW_LEFT", B_FOLLOW_LEFT},
    {"B_FOLLOW_RIGHT", B_FOLLOW_RIGHT},
    {"B_FOLLOW_LEFT_RIGHT", B_FOLLOW_LEFT_RIGHT},
    {"B_FOLLOW_H_CENTER", B_FOLLOW_H_CENTER},
    {"B_FOLLOW_TOP", B_FOLLOW_TOP},
    {"B_FOLLOW_BOTTOM", B_FOLLOW_BOTTOM},
    {"B_FOLLOW_TOP_BOTTOM", B_FOLLOW_TOP_BOTTOM},
    {"B_FOLLOW_V_CENTER", B_FOLLOW_V_CENTER},
    {"B_FULL_UPDATE_ON_RESIZE", B_FULL_UPDATE_ON_RESIZE},
    {"B_WILL_DRAW", B_WILL_DRAW},
    {"B_PULSE_NEEDED", B_PULSE_NEEDED},
    {"B_NAVIGABLE_JUMP", B_NAVIGABLE_JUMP},
    {"B_FRAME_EVENTS", B_FRAME_EVENTS},
    {"B_NAVIGABLE", B_NAVIGABLE},
};

// The flags each class of the platform is made with when none are given.
constexpr struct {
    const char* className;
    uint32_t flags;
} kDefaultFlags[] = {
    {"BView", B_WILL_DRAW},
    {"BStringView", B_WILL_DRAW},
    {"BBox", B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE_JUMP},
    {"BButton", B_WILL_DRAW | B_NAVIGABLE},
    {"BCheckBox", B_WILL_DRAW | B_NAVIGABLE},
    {"BRadioButton", B_WILL_DRAW | B_NAVIGABLE},
    {"BTextControl", B_WILL_DRAW | B_NAVIGABLE},
    {"BSlider", B_WILL_DRAW | B_NAVIGABLE | B_FRAME_EVENTS},
    {"BColorControl", B_WILL_DRAW | B_NAVIGABLE},
    {"BTabView", B_WILL_DRAW | B_NAVIGABLE_JUMP | B_FRAME_EVENTS | B_NAVIGABLE},
    {"BListView", B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE},
};

uint32_t view_bits(const json& v, const std::string& where)
{
    if (v.is_number_unsigned() && v.get<uint64_t>() <= UINT32_MAX)
        return v.get<uint32_t>();
    if (!v.is_array())
        throw Failure{where + ": a number or a list of constant names is expected"};
    uint32_t bits = 0;
    for (const json& item : v) {
        if (!item.is_string())
            throw Failure{where + ": a list of constant names is expected"};
        const std::string name = item.get<std::string>();
        bool known = false;
        for (const named_value& c : kViewConstants) {
            if (name == c.name) {
                bits |= c.value;
                known = true;
            }
        }
        if (!known)
            throw Failure{where + ": unknown constant \"" + name + "\""};
    }
    return bits;
}

BMessage build_view(const json& description, const std::string& where, int depth)
{
    if (depth > B_MESSAGE_MAX_NESTING)
        throw Failure{where + ": views nested too deep"};
    if (!description.is_object() || !description.contains("class") ||
        !description["class"].is_string() || !description.contains("frame"))
        throw Failure{where + ": a view has at least a \"class\" and a \"frame\""};
    const std::string className = description["class"].get<std::string>();
    const std::string at = where + ": " + className +
                           (description.contains("name") && description["name"].is_string()
                                ? " \"" + description["name"].get<std::string>() + "\""
                                : std::string());
    for (const auto& [key, value] : description.items()) {
        static const std::set<std::string> known = {"class", "name",  "frame",  "resize",
                                                    "flags", "color", "fields", "children"};
        if (known.count(key) == 0)
            throw Failure{at + ": unknown key \"" + key + "\""};
    }

    json fields = json::array();
    fields.push_back({{"name", "class"}, {"type", "string"}, {"value", className}});
    if (description.contains("name"))
        fields.push_back({{"name", "_name"}, {"type", "string"}, {"value", description["name"]}});
    fields.push_back({{"name", "_frame"}, {"type", "rect"}, {"value", description["frame"]}});
    uint32_t resize = B_FOLLOW_LEFT | B_FOLLOW_TOP;
    if (description.contains("resize"))
        resize = view_bits(description["resize"], at + ": \"resize\"");
    uint32_t flags = 0;
    bool known = false;
    for (const auto& d : kDefaultFlags) {
        if (className == d.className) {
            flags = d.flags;
            known = true;
        }
    }
    if (description.contains("flags"))
        flags = view_bits(description["flags"], at + ": \"flags\"");
    else if (!known)
        throw Failure{at + ": give the \"flags\" of a class without known defaults"};
    fields.push_back(
        {{"name", "_resize_mode"}, {"type", "int32"}, {"value", static_cast<int32_t>(resize)}});
    fields.push_back(
        {{"name", "_flags"}, {"type", "int32"}, {"value", static_cast<int32_t>(flags)}});
    if (description.contains("color"))
        fields.push_back({{"name", "_color"}, {"type", "color"}, {"value", description["color"]}});
    if (description.contains("fields")) {
        if (!description["fields"].is_array())
            throw Failure{at + ": \"fields\" must be a list"};
        for (const json& field : description["fields"])
            fields.push_back(field);
    }
    BMessage archive = build_message(json{{"fields", fields}}, at, depth);
    if (description.contains("children")) {
        if (!description["children"].is_array())
            throw Failure{at + ": \"children\" must be a list"};
        for (const json& child : description["children"]) {
            BMessage childArchive = build_view(child, at, depth + 1);
            if (archive.AddMessage("_views", &childArchive) != B_OK)
                throw Failure{at + ": the child cannot be added"};
        }
    }
    return archive;
}

std::vector<unsigned char> flatten(const BMessage& message, const std::string& where)
{
    BMallocIO out;
    if (message.Flatten(&out) != B_OK)
        throw Failure{where + ": the message cannot be flattened"};
    const unsigned char* bytes = static_cast<const unsigned char*>(out.Buffer());
    return std::vector<unsigned char>(bytes, bytes + out.BufferLength());
}

void read_source(const fs::path& source, std::vector<Resource>* out,
                 std::vector<std::string>* inputs)
{
    inputs->push_back(source.string());
    std::ifstream in(source);
    if (!in)
        throw Failure{source.string() + ": cannot read"};
    json document;
    try {
        document = json::parse(in);
    } catch (const json::exception& e) {
        throw Failure{source.string() + ": not valid JSON: " + e.what()};
    }
    if (!document.is_object() || !document.contains("resources") ||
        !document["resources"].is_array())
        throw Failure{source.string() + ": expected {\"resources\": [...]}"};

    int index = 0;
    for (const json& item : document["resources"]) {
        std::string where = source.string() + ": resource " + std::to_string(index++);
        if (!item.is_object())
            throw Failure{where + ": not an object"};
        Resource r;
        r.origin = where;
        if (!item.contains("type"))
            throw Failure{where + ": no \"type\""};
        r.type = parse_type(item["type"], where);
        if (!item.contains("id") || !item["id"].is_number_integer())
            throw Failure{where + ": \"id\" must be an integer"};
        int64_t id = item["id"].get<int64_t>();
        if (id < INT32_MIN || id > INT32_MAX)
            throw Failure{where + ": \"id\" does not fit 32 bits"};
        r.id = static_cast<int32_t>(id);
        if (item.contains("name")) {
            if (!item["name"].is_string())
                throw Failure{where + ": \"name\" must be a string"};
            r.name = item["name"].get<std::string>();
            if (r.name.find('\0') != std::string::npos)
                throw Failure{where + ": \"name\" holds a NUL"};
        }

        int values = 0;
        if (item.contains("string")) {
            values++;
            if (!item["string"].is_string())
                throw Failure{where + ": \"string\" must be a string"};
            std::string text = item["string"].get<std::string>();
            r.data.assign(text.begin(), text.end());
            r.data.push_back(0);
        }
        if (item.contains("int32")) {
            values++;
            if (!item["int32"].is_number_integer())
                throw Failure{where + ": \"int32\" must be an integer"};
            int64_t v = item["int32"].get<int64_t>();
            if (v < INT32_MIN || v > UINT32_MAX)
                throw Failure{where + ": \"int32\" does not fit 32 bits"};
            uint32_t bits = static_cast<uint32_t>(v);
            for (int i = 0; i < 4; i++)
                r.data.push_back(static_cast<unsigned char>(bits >> (8 * i)));
        }
        if (item.contains("bytes")) {
            values++;
            if (!item["bytes"].is_string())
                throw Failure{where + ": \"bytes\" must be a string of hex digits"};
            r.data = parse_hex(item["bytes"].get<std::string>(), where);
        }
        if (item.contains("file")) {
            values++;
            if (!item["file"].is_string())
                throw Failure{where + ": \"file\" must be a path"};
            fs::path file = source.parent_path() / item["file"].get<std::string>();
            r.data = read_file(file, where);
            inputs->push_back(file.string());
        }
        if (item.contains("message")) {
            values++;
            r.data = flatten(build_message(item["message"], where, 0), where);
        }
        if (item.contains("view")) {
            values++;
            r.data = flatten(build_view(item["view"], where, 0), where);
        }
        if (values != 1)
            throw Failure{where + ": needs exactly one of \"string\", \"int32\", \"bytes\", "
                                  "\"file\", \"message\", \"view\""};
        out->push_back(std::move(r));
    }
}

void check_unique(const std::vector<Resource>& resources)
{
    std::map<std::pair<uint32_t, int32_t>, const Resource*> byId;
    std::map<std::pair<uint32_t, std::string>, const Resource*> byName;
    for (const Resource& r : resources) {
        auto [it, fresh] = byId.emplace(std::make_pair(r.type, r.id), &r);
        if (!fresh)
            throw Failure{r.origin + ": same type and id as " + it->second->origin};
        if (!r.name.empty()) {
            auto [jt, freshName] = byName.emplace(std::make_pair(r.type, r.name), &r);
            if (!freshName)
                throw Failure{r.origin + ": same type and name as " + jt->second->origin};
        }
    }
}

std::string c_string(const std::string& text)
{
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7f && c != '?') {
            out += static_cast<char>(c);
        } else {
            char escape[8];
            snprintf(escape, sizeof escape, "\\%03o", c);
            out += escape;
        }
    }
    return out + "\"";
}

std::string generate(const std::vector<Resource>& resources)
{
    std::ostringstream out;
    out << "// Generated by rescomp; do not edit.\n"
        << "#include <EmbeddedResources.h>\n\n"
        << "namespace {\n\n";
    if (resources.empty()) {
        out << "}   // namespace\n";
        return out.str();
    }
    for (size_t i = 0; i < resources.size(); i++) {
        const Resource& r = resources[i];
        out << "// " << r.origin << "\n"
            << "alignas(8) const unsigned char kData" << i << "[] = {";
        if (r.data.empty())
            out << "0";
        for (size_t j = 0; j < r.data.size(); j++) {
            if (j % 16 == 0)
                out << "\n    ";
            out << static_cast<unsigned>(r.data[j]) << ",";
        }
        out << "\n};\n";
    }
    out << "\nconst embedded_resource kTable[] = {\n";
    for (size_t i = 0; i < resources.size(); i++) {
        const Resource& r = resources[i];
        out << "    {" << r.type << "u, " << r.id << ", " << c_string(r.name) << ", kData" << i
            << ", " << r.data.size() << "},\n";
    }
    out << "};\n\n"
        << "[[maybe_unused]] const bool kRegistered =\n"
        << "    register_embedded_resources(kTable, sizeof kTable / sizeof kTable[0]);\n\n"
        << "}   // namespace\n";
    return out.str();
}

std::string make_escape(const std::string& path)
{
    std::string out;
    for (char c : path) {
        if (c == ' ' || c == '#' || c == '\\')
            out += '\\';
        if (c == '$')
            out += '$';
        out += c;
    }
    return out;
}

// Writes next to the target and renames, so that a failed run never leaves a
// half-written output for the build to compile.
void write_output(const std::string& path, const std::string& text)
{
    std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << text;
        out.flush();
        if (!out)
            throw Failure{path + ": cannot write"};
    }
    std::error_code error;
    fs::rename(temp, path, error);
    if (error)
        throw Failure{path + ": cannot write: " + error.message()};
}

int usage()
{
    fprintf(stderr, "usage: rescomp -o OUT.cpp [-d OUT.d] SOURCE.rsrc.json...\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::string output, depfile;
    std::vector<std::string> sources;
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        if ((arg == "-o" || arg == "-d") && i + 1 < argc)
            (arg == "-o" ? output : depfile) = argv[++i];
        else if (!arg.empty() && arg[0] == '-')
            return usage();
        else
            sources.push_back(arg);
    }
    if (output.empty())
        return usage();

    try {
        std::vector<Resource> resources;
        std::vector<std::string> inputs;
        for (const std::string& source : sources)
            read_source(source, &resources, &inputs);
        check_unique(resources);
        write_output(output, generate(resources));
        if (!depfile.empty()) {
            std::string deps = make_escape(output) + ":";
            for (const std::string& input : inputs)
                deps += " " + make_escape(input);
            write_output(depfile, deps + "\n");
        }
    } catch (const Failure& failure) {
        fprintf(stderr, "rescomp: %s\n", failure.message.c_str());
        return 1;
    } catch (const std::exception& e) {
        fprintf(stderr, "rescomp: %s\n", e.what());
        return 1;
    }
    return 0;
}

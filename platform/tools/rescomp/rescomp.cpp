// rescomp: compiles resource source files into a C++ source file that embeds
// the resources in the program (see platform/storage/EmbeddedResources.h).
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
//   "file":   a file whose bytes are stored, relative to the source file.
// Two resources of one type may not share an id, nor a non-empty name.
// -d writes a make-style list of every file read, for the build's
// dependency tracking. Errors go to stderr and the exit status is 1; the
// output file is then left as it was.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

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
        if (values != 1)
            throw Failure{where +
                          ": needs exactly one of \"string\", \"int32\", \"bytes\", \"file\""};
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

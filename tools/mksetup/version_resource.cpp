// The version resource: its block built from a product's words, and the resource section of a
// program read as a tree and written anew with it.
//
// A resource section is a tree of three levels (type, name, language) of directories, each a
// 16-byte header (the count of named entries at +12, of numbered ones at +14) and an 8-byte
// entry per child: a number or, with the high bit, the offset of a name (a 16-bit length and
// UTF-16 characters), then the offset of a subdirectory (high bit) or of a leaf's data entry
// (16 bytes: the data's address in memory, its length, its code page). Named entries come
// first, then numbered ones in ascending order: the loader searches them by halves.
#include "version_resource.h"

#include <algorithm>
#include <cstring>

#include "little_endian.h"
#include "media/trailer_pure.h"
#include "setup_program.h"

namespace {

constexpr uint32_t VersionType = 16;           // RT_VERSION
constexpr uint32_t VersionName = 1;            // VS_VERSION_INFO
constexpr uint32_t UsEnglish = 0x409;
constexpr uint16_t WesternCodePage = 1252;
constexpr uint32_t HighBit = 0x80000000u;
constexpr size_t DirectoryBytes = 16, EntryBytes = 8, DataEntryBytes = 16;

void Put16(std::vector<uint8_t>* out, uint32_t value) {
  out->push_back(static_cast<uint8_t>(value));
  out->push_back(static_cast<uint8_t>(value >> 8));
}
void Put32(std::vector<uint8_t>* out, uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}
void Store16(std::vector<uint8_t>* out, size_t at, uint32_t value) {
  (*out)[at] = static_cast<uint8_t>(value);
  (*out)[at + 1] = static_cast<uint8_t>(value >> 8);
}
void Align(std::vector<uint8_t>* out, size_t unit) {
  while (out->size() % unit != 0) out->push_back(0);
}
// A code page 1252 text as UTF-16, with its terminating zero.
void PutWide(std::vector<uint8_t>* out, const std::string& text) {
  for (char c : text) Put16(out, static_cast<uint32_t>(Cp1252ToUnicode(static_cast<uint8_t>(c))));
  Put16(out, 0);
}

// The version block's nodes: a header (its length, its value's length, text or binary), its
// key, then its value and children, each on a 4-byte boundary from the block's start.
size_t BeginNode(std::vector<uint8_t>* out, const char* key, size_t valueLength, bool text) {
  Align(out, 4);
  const size_t at = out->size();
  Put16(out, 0);
  Put16(out, static_cast<uint32_t>(valueLength));
  Put16(out, text ? 1 : 0);
  PutWide(out, key);
  Align(out, 4);
  return at;
}
void EndNode(std::vector<uint8_t>* out, size_t at) {
  Store16(out, at, static_cast<uint32_t>(out->size() - at));
}
void PutString(std::vector<uint8_t>* out, const char* key, const std::string& value) {
  const size_t at = BeginNode(out, key, value.size() + 1, true);
  PutWide(out, value);
  EndNode(out, at);
}

// One resource, with where it stands in the tree.
struct Leaf {
  uint32_t Language = 0;
  uint32_t CodePage = 0;
  std::vector<uint8_t> Data;
};
// A directory entry's name: a number, or a name's UTF-16 bytes (without the length).
struct Key {
  bool Named = false;
  uint32_t Number = 0;
  std::vector<uint8_t> Name;
};
struct NameNode {
  Key Name;
  std::vector<Leaf> Leaves;
};
struct TypeNode {
  Key Type;
  std::vector<NameNode> Names;
};

// Reads the resource tree of program; false with *reason.
class TreeReader {
 public:
  TreeReader(const std::vector<uint8_t>& program, const ResourceSection& section)
      : Program(program), Section(section) {}

  bool Read(std::vector<TypeNode>* types, std::string* reason) {
    std::vector<Key> typeKeys;
    std::vector<uint32_t> typeTargets;
    if (!Entries(0, &typeKeys, &typeTargets)) return Damaged(reason);
    for (size_t t = 0; t < typeKeys.size(); ++t) {
      TypeNode type{typeKeys[t], {}};
      std::vector<Key> nameKeys;
      std::vector<uint32_t> nameTargets;
      if (!(typeTargets[t] & HighBit) || !Entries(typeTargets[t] & ~HighBit, &nameKeys, &nameTargets))
        return Damaged(reason);
      for (size_t n = 0; n < nameKeys.size(); ++n) {
        NameNode name{nameKeys[n], {}};
        std::vector<Key> languageKeys;
        std::vector<uint32_t> leafTargets;
        if (!(nameTargets[n] & HighBit) ||
            !Entries(nameTargets[n] & ~HighBit, &languageKeys, &leafTargets))
          return Damaged(reason);
        for (size_t l = 0; l < languageKeys.size(); ++l) {
          Leaf leaf;
          if (languageKeys[l].Named || (leafTargets[l] & HighBit) ||
              !LeafData(leafTargets[l], &leaf))
            return Damaged(reason);
          leaf.Language = languageKeys[l].Number;
          name.Leaves.push_back(std::move(leaf));
        }
        type.Names.push_back(std::move(name));
      }
      types->push_back(std::move(type));
    }
    return true;
  }

 private:
  const std::vector<uint8_t>& Program;
  const ResourceSection& Section;
  int Directories = 0;  // read so far: a tree of more is no tree a linker made

  static bool Damaged(std::string* reason) {
    *reason = "the program's resource directory is damaged";
    return false;
  }
  // The entries of the directory at offset (from the section's directory).
  bool Entries(uint32_t offset, std::vector<Key>* keys, std::vector<uint32_t>* targets) {
    if (++Directories > 4096 || offset + DirectoryBytes > Section.Size) return false;
    const size_t base = Section.FileAt + offset;
    const size_t count = LoadLittle(Program, base + 12, 2) + LoadLittle(Program, base + 14, 2);
    if (offset + DirectoryBytes + EntryBytes * count > Section.Size) return false;
    for (size_t i = 0; i < count; ++i) {
      const size_t entry = base + DirectoryBytes + EntryBytes * i;
      const uint32_t id = LoadLittle(Program, entry, 4);
      Key key;
      if (id & HighBit) {
        const size_t name = id & ~HighBit;
        if (name + 2 > Section.Size) return false;
        const size_t chars = LoadLittle(Program, Section.FileAt + name, 2);
        if (name + 2 + 2 * chars > Section.Size) return false;
        key.Named = true;
        const auto first = Program.begin() + static_cast<std::ptrdiff_t>(Section.FileAt + name + 2);
        key.Name.assign(first, first + static_cast<std::ptrdiff_t>(2 * chars));
      } else {
        key.Number = id;
      }
      keys->push_back(std::move(key));
      targets->push_back(LoadLittle(Program, entry + 4, 4));
    }
    return true;
  }
  bool LeafData(uint32_t offset, Leaf* leaf) {
    if (offset + DataEntryBytes > Section.Size) return false;
    const size_t entry = Section.FileAt + offset;
    const uint32_t address = LoadLittle(Program, entry, 4), size = LoadLittle(Program, entry + 4, 4);
    if (address < Section.SectionAddress ||
        address - Section.SectionAddress + uint64_t{size} > Section.SectionSize)
      return false;
    const size_t at = Section.SectionAt + (address - Section.SectionAddress);
    leaf->CodePage = LoadLittle(Program, entry + 8, 4);
    leaf->Data.assign(Program.begin() + static_cast<std::ptrdiff_t>(at),
                      Program.begin() + static_cast<std::ptrdiff_t>(at + size));
    return true;
  }
};

// The tree's bytes for a section at address: the directories level by level, the data entries,
// the names, then the data, each piece on an 8-byte boundary.
std::vector<uint8_t> WriteTree(const std::vector<TypeNode>& types, uint32_t address) {
  auto directoryBytes = [](size_t entries) { return DirectoryBytes + EntryBytes * entries; };
  size_t at = directoryBytes(types.size());
  std::vector<size_t> typeAt, nameAt;
  for (const TypeNode& type : types) {
    typeAt.push_back(at);
    at += directoryBytes(type.Names.size());
  }
  for (const TypeNode& type : types)
    for (const NameNode& name : type.Names) {
      nameAt.push_back(at);
      at += directoryBytes(name.Leaves.size());
    }
  size_t leaves = 0;
  for (const TypeNode& type : types)
    for (const NameNode& name : type.Names) leaves += name.Leaves.size();
  const size_t dataEntriesAt = at;
  at += DataEntryBytes * leaves;
  // Where each name lies, in the order the directories name them.
  std::vector<size_t> namesAt;
  auto placeName = [&](const Key& key) {
    if (!key.Named) return;
    namesAt.push_back(at);
    at += 2 + key.Name.size();
  };
  for (const TypeNode& type : types) placeName(type.Type);
  for (const TypeNode& type : types)
    for (const NameNode& name : type.Names) placeName(name.Name);
  at = (at + 7) / 8 * 8;
  std::vector<size_t> dataAt;
  for (const TypeNode& type : types)
    for (const NameNode& name : type.Names)
      for (const Leaf& leaf : name.Leaves) {
        dataAt.push_back(at);
        at = (at + leaf.Data.size() + 7) / 8 * 8;
      }

  std::vector<uint8_t> out;
  size_t nameIndex = 0;
  auto putDirectory = [&](size_t named, size_t numbered) {
    Put32(&out, 0);  // characteristics
    Put32(&out, 0);  // time stamp: none, so that two packs give the same bytes
    Put32(&out, 0);  // version
    Put16(&out, static_cast<uint32_t>(named));
    Put16(&out, static_cast<uint32_t>(numbered));
  };
  auto putKey = [&](const Key& key) {
    Put32(&out, key.Named ? HighBit | static_cast<uint32_t>(namesAt[nameIndex++]) : key.Number);
  };
  auto countNamed = [](const auto& nodes, auto keyOf) {
    size_t named = 0;
    for (const auto& node : nodes) named += keyOf(node).Named ? 1 : 0;
    return named;
  };
  const size_t typesNamed = countNamed(types, [](const TypeNode& t) -> const Key& { return t.Type; });
  putDirectory(typesNamed, types.size() - typesNamed);
  for (size_t t = 0; t < types.size(); ++t) {
    putKey(types[t].Type);
    Put32(&out, HighBit | static_cast<uint32_t>(typeAt[t]));
  }
  size_t nameNode = 0;
  for (const TypeNode& type : types) {
    const size_t named = countNamed(type.Names, [](const NameNode& n) -> const Key& { return n.Name; });
    putDirectory(named, type.Names.size() - named);
    for (size_t n = 0; n < type.Names.size(); ++n) {
      putKey(type.Names[n].Name);
      Put32(&out, HighBit | static_cast<uint32_t>(nameAt[nameNode + n]));
    }
    nameNode += type.Names.size();
  }
  size_t leaf = 0;
  for (const TypeNode& type : types)
    for (const NameNode& name : type.Names) {
      putDirectory(0, name.Leaves.size());
      for (const Leaf& each : name.Leaves) {
        Put32(&out, each.Language);
        Put32(&out, static_cast<uint32_t>(dataEntriesAt + DataEntryBytes * leaf++));
      }
    }
  leaf = 0;
  for (const TypeNode& type : types)
    for (const NameNode& name : type.Names)
      for (const Leaf& each : name.Leaves) {
        Put32(&out, address + static_cast<uint32_t>(dataAt[leaf++]));
        Put32(&out, static_cast<uint32_t>(each.Data.size()));
        Put32(&out, each.CodePage);
        Put32(&out, 0);
      }
  auto putName = [&](const Key& key) {
    if (!key.Named) return;
    Put16(&out, static_cast<uint32_t>(key.Name.size() / 2));
    out.insert(out.end(), key.Name.begin(), key.Name.end());
  };
  for (const TypeNode& type : types) putName(type.Type);
  for (const TypeNode& type : types)
    for (const NameNode& name : type.Names) putName(name.Name);
  for (const TypeNode& type : types)
    for (const NameNode& name : type.Names)
      for (const Leaf& each : name.Leaves) {
        Align(&out, 8);
        out.insert(out.end(), each.Data.begin(), each.Data.end());
      }
  return out;
}

// The tree with block as its one version resource: any other version resource goes, and the
// version type takes its place among the numbered types.
void PutVersion(std::vector<TypeNode>* types, const std::vector<uint8_t>& block) {
  types->erase(std::remove_if(types->begin(), types->end(),
                              [](const TypeNode& t) { return !t.Type.Named && t.Type.Number == VersionType; }),
               types->end());
  TypeNode version;
  version.Type.Number = VersionType;
  NameNode name;
  name.Name.Number = VersionName;
  name.Leaves.push_back(Leaf{UsEnglish, 0, block});
  version.Names.push_back(std::move(name));
  auto place = std::find_if(types->begin(), types->end(), [](const TypeNode& t) {
    return !t.Type.Named && t.Type.Number > VersionType;
  });
  types->insert(place, std::move(version));
}

size_t RoundUp(size_t value, size_t unit) { return unit == 0 ? value : (value + unit - 1) / unit * unit; }

}  // namespace

void VersionNumbers(const std::string& text, uint16_t numbers[4]) {
  for (int i = 0; i < 4; ++i) numbers[i] = 0;
  size_t at = 0;
  for (int i = 0; i < 4; ++i) {
    if (at >= text.size() || text[at] < '0' || text[at] > '9') return;
    uint32_t value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
      value = std::min<uint32_t>(value * 10 + static_cast<uint32_t>(text[at] - '0'), 0x10000);
    if (value > 0xFFFF) return;
    numbers[i] = static_cast<uint16_t>(value);
    if (at + 1 >= text.size() || text[at] != '.') return;
    ++at;
  }
}

std::vector<uint8_t> VersionInfoBlock(const VersionWords& words) {
  uint16_t numbers[4];
  VersionNumbers(words.Version, numbers);
  const uint32_t high = static_cast<uint32_t>(numbers[0]) << 16 | numbers[1];
  const uint32_t low = static_cast<uint32_t>(numbers[2]) << 16 | numbers[3];
  std::vector<uint8_t> out;
  const size_t root = BeginNode(&out, "VS_VERSION_INFO", 52, false);
  for (uint32_t value : {0xFEEF04BDu, 0x00010000u, high, low, high, low,
                         0x3Fu,   // the flags that mean something
                         0u,      // none set: a release
                         0x4u,    // for 32-bit Windows
                         0x1u,    // an application
                         0u, 0u, 0u})
    Put32(&out, value);
  const size_t strings = BeginNode(&out, "StringFileInfo", 0, true);
  const size_t table = BeginNode(&out, "040904E4", 0, true);
  PutString(&out, "CompanyName", words.Company);
  PutString(&out, "FileDescription", words.Description);
  PutString(&out, "FileVersion", words.Version);
  PutString(&out, "InternalName", words.FileName);
  PutString(&out, "LegalCopyright", words.Copyright);
  PutString(&out, "OriginalFilename", words.FileName);
  PutString(&out, "ProductName", words.Product);
  PutString(&out, "ProductVersion", words.Version);
  EndNode(&out, table);
  EndNode(&out, strings);
  const size_t variables = BeginNode(&out, "VarFileInfo", 0, true);
  const size_t translation = BeginNode(&out, "Translation", 4, false);
  Put16(&out, UsEnglish);
  Put16(&out, WesternCodePage);
  EndNode(&out, translation);
  EndNode(&out, variables);
  EndNode(&out, root);
  return out;
}

VersionResult SetVersionResource(std::vector<uint8_t>* program, const std::vector<uint8_t>& block,
                                 std::string* reason) {
  ResourceSection section;
  bool none = false;
  if (!FindResources(*program, &section, reason, &none)) {
    if (none) *reason = "it is no Windows program with a resource directory";
    return none ? VersionResult::NoResources : VersionResult::Failed;
  }
  std::vector<uint8_t>& bytes = *program;
  const size_t pe = LoadLittle(bytes, 0x3C, 4);
  const size_t sections = section.OptionalAt + LoadLittle(bytes, pe + 20, 2);
  const size_t count = LoadLittle(bytes, pe + 6, 2);
  // The section must hold the directory at its start and be the last in the file and in
  // memory, so that it can grow without moving another.
  const size_t rawEnd = section.SectionAt + section.SectionSize;
  bool last = section.Address == section.SectionAddress && section.SectionAt != 0;
  for (size_t k = 0; k < count && last; ++k) {
    const size_t header = sections + 40 * k;
    if (header == section.SectionHeaderAt) continue;
    last = LoadLittle(bytes, header + 12, 4) < section.SectionAddress &&
           (LoadLittle(bytes, header + 16, 4) == 0 || LoadLittle(bytes, header + 20, 4) < rawEnd);
  }
  if (!last) {
    *reason = "its resource section is not its last, so it cannot grow";
    return VersionResult::NoResources;
  }
  std::vector<TypeNode> types;
  if (!TreeReader(bytes, section).Read(&types, reason)) return VersionResult::Failed;
  PutVersion(&types, block);
  std::vector<uint8_t> tree = WriteTree(types, section.Address);
  const uint32_t used = static_cast<uint32_t>(tree.size());

  const size_t fileAlignment = LoadLittle(bytes, section.OptionalAt + 36, 4);
  const size_t memoryAlignment = LoadLittle(bytes, section.OptionalAt + 32, 4);
  const size_t raw = RoundUp(tree.size(), fileAlignment);
  const size_t oldRaw = section.SectionSize;
  tree.resize(raw, 0);
  std::vector<uint8_t> behind(bytes.begin() + static_cast<std::ptrdiff_t>(rawEnd), bytes.end());
  bytes.resize(section.SectionAt);
  bytes.insert(bytes.end(), tree.begin(), tree.end());
  bytes.insert(bytes.end(), behind.begin(), behind.end());

  const size_t header = section.SectionHeaderAt;
  Store32(&bytes, header + 8, used);                           // VirtualSize
  Store32(&bytes, header + 16, static_cast<uint32_t>(raw));    // SizeOfRawData
  const uint32_t initialised = LoadLittle(bytes, section.OptionalAt + 8, 4);
  Store32(&bytes, section.OptionalAt + 8, static_cast<uint32_t>(initialised - oldRaw + raw));
  Store32(&bytes, section.OptionalAt + 56,                      // SizeOfImage
          static_cast<uint32_t>(RoundUp(section.SectionAddress + used, memoryAlignment)));
  Store32(&bytes, section.OptionalAt + 64, 0);                  // CheckSum: no longer true
  const size_t directories =
      section.OptionalAt + (LoadLittle(bytes, section.OptionalAt, 2) == 0x20B ? 112 : 96);
  Store32(&bytes, directories + 8 * 2 + 4, used);               // the resource directory's size
  return VersionResult::Set;
}

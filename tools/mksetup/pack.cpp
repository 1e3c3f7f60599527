// pack: a disk set from a setup program, a main program and the product's files.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "archive_codec.h"
#include "built_in_product.h"
#include "command_line.h"
#include "commands.h"
#include "file_io.h"
#include "floppy.h"
#include "media/copy_stage_pure.h"
#include "media/signature_pure.h"
#include "media/trailer_pure.h"
#include "product_file.h"
#include "run/profile.h"
#include "setup_program.h"
#include "setup_trailer.h"
#include "signing.h"
#include "terminal.h"
#include "text_encoding.h"
#include "version_resource.h"
#include "volumes.h"

namespace fs = std::filesystem;

namespace {

const char PackHelp[] =
    "usage: mksetup pack --product FILE.INI --out DIR [--setup SETUP.EXE] [--images]\n"
    "                    [--sign PFX [--sign-password-file F | --sign-password P]]\n"
    "       mksetup pack [--setup SETUP.EXE] --main MAINFILE --out DIR [--volume NAME] [--disks N]\n"
    "                    [--images] [--sign PFX [--sign-password-file F | --sign-password P]]\n"
    "                    FILE...\n"
    "With --product, the product file gives the main program, the files, the disk count, the\n"
    "volume name and the product's names, texts, colours, licence, logo and icon (see the\n"
    "README's \"Your own product\"; `mksetup init DIR` writes one to start from); --main,\n"
    "--disks, --volume and FILEs are refused with it. Without --setup, pack takes the setup.exe\n"
    "beside the mksetup program (where the build puts it).\n"
    "Makes a disk set in DIR. The archive is MAINFILE followed by every FILE in the order given,\n"
    "compressed and split into N volumes. DIR/disk1 gets a copy of SETUP.EXE with the volumes'\n"
    "lengths and CRC-32 sums and the list of FILEs appended (each named by its base name), then\n"
    "one CRC-32 over all that pack appended, and volume 1; DIR/diskK gets volume K. The\n"
    "installer checks each volume as it copies it. The volumes are sized so that the disks, disk\n"
    "1 with its setup program, are as even as can be (volume 1 gets at least half an even share\n"
    "of the archive, even beside a large program).\n"
    "The setup program's length is made a multiple of 8, so that a signer appends its signature\n"
    "right behind that sum, where the installer looks for it.\n"
    "  --volume NAME  name of volume 1 (default the installer's); volume K ends in .00K\n"
    "  --disks N      volumes, 1 to 4; SETUP.EXE must read that many (default: as many as\n"
    "                 it reads, from the disk count it was built with)\n"
    "  --images       also write each disk as a 1.44 MB FAT12 floppy image, DIR/disk1.img, ...\n"
    "                 (refused when a disk does not fit on a floppy)\n"
    "  --sign PFX     sign the setup program on disk 1 (Authenticode) with the certificate and\n"
    "                 key in the PKCS#12 file PFX, by osslsigncode, which must be installed;\n"
    "                 the signing time is SOURCE_DATE_EPOCH where it is set (then two packs of\n"
    "                 the same files are the same byte for byte), else the time of signing\n"
    "  --sign-password-file F\n"
    "                 the password of PFX: the first line of the file F\n"
    "  --sign-password P\n"
    "                 the password of PFX, on the command line: every user of the machine can\n"
    "                 read it in the process list (ps); prefer --sign-password-file or the\n"
    "                 environment's MKSETUP_SIGN_PASSWORD, which is taken where neither is given\n"
    "  --any-disk-count\n"
    "                 make N volumes even where SETUP.EXE reads another number (for tests of\n"
    "                 an installer whose disk count is set while it runs); such a set does not\n"
    "                 install\n"
    "Names: the file list stores them in Windows code page 1252, converted from UTF-8 (the\n"
    "Windows build converts from its ANSI code page); a character that 1252 cannot hold is\n"
    "refused. At most 19 characters, each one byte of 1252. Two names that differ only in the\n"
    "case of 1252's letters (e with acute and E with acute, say) name the same file.\n"
    "Refuses, writing nothing: no FILE, more than 255, a name that breaks the rule above or is\n"
    "not a plain file name (reserved device names count, with any extension: CON, \"CON .txt\",\n"
    "COM1, LPT with superscript 2, CONIN$), two names of the same file, a FILE named like the\n"
    "main program, an\n"    "archive over 2147483647 bytes, an empty MAINFILE, a SETUP.EXE that already carries a file\n"
    "list, is no Windows program, is signed (sign the disk set's copy with --sign), or whose own\n"
    "name breaks the rule above (its length aside), an unreadable input, a signing that fails,\n"
    "a DIR that already holds the files it would write, and a link below DIR (a disk's\n"
    "folder or a file's place; one that leads nowhere too): pack writes through no link.\n"
    "A name of a short name's form (8.3 with ~ and a digit: LONGFI~1.TXT) is refused beside\n"
    "a name longer than 8.3, which Windows may give that short name.\n";

// The inputs of one pack, read and checked.
struct PackInput {
  std::string Setup, Main, Out, Volume;
  std::string Product;                         // --product; empty without
  std::string InstallerMain = MainProgramFile;  // the names the installer will use (1252)
  std::string InstallerVolume = VolumeFile;
  int SetDisks = 0;                 // the disk count set in the setup program; 0: its own
  size_t DiskRecordAt = 0;          // where SETUP.EXE keeps its disk count
  std::vector<uint8_t> Record;      // the product record, put before the volume sums
  std::vector<uint8_t> Icon;        // the product's icon image; empty: the built-in one
  std::string IconAt, LogoAt;       // where the product file names the icon and the logo
  std::vector<uint8_t> Logo;        // the product's logo, a packed DIB; empty: the built-in one
  VersionWords SetupVersion;        // the version resources' words
  VersionWords UninstallerVersion;
  std::vector<std::string> Replaced;  // built-in values that the record replaces (1252)
  int Disks = 0;                    // volumes to make; 0 until known
  bool AnyDiskCount = false;        // --any-disk-count
  bool Images = false;              // --images
  std::string Sign, SignPassword;   // --sign PFX and its password; empty when not given
  std::string SignTime;             // the signing time (SigningTime); empty: the time of signing
  std::string Signer;               // osslsigncode's path, found when Sign is given
  std::vector<std::string> Files;
  std::vector<std::string> Names;   // the FILEs' base names as stored (code page 1252)
  SetupTrailer Trailer;             // the file list, made once the files are read
  std::vector<uint8_t> SetupBytes;  // SETUP.EXE as it is
  std::vector<uint8_t> Container;   // MAINFILE, then every FILE
};

std::string ImagePath(const PackInput& in, int k) {
  return JoinDir(in.Out, "disk" + std::to_string(k) + ".img");
}

// Everything that can be refused before reading a byte of content: names, counts, lengths, the
// setup program's own end, and what DIR already holds.
bool CheckPackInput(PackInput* in, std::string* reason) {
  if (in->Files.empty()) {
    *reason = "no FILE given: the installer needs at least one file besides the main program";
    return false;
  }
  if (in->Files.size() > static_cast<size_t>(TrailerMaxEntries)) {
    *reason = std::to_string(in->Files.size()) + " files given; the file list holds at most " +
              std::to_string(TrailerMaxEntries);
    return false;
  }
  if (!CheckVolumeName(in->Volume, reason)) return false;
  if (!in->Sign.empty()) {
    if (!CheckRegularFile(in->Sign, reason)) {
      *reason += " (--sign names the PKCS#12 file of the certificate and key)";
      return false;
    }
    in->Signer = ProgramOnPath("osslsigncode");
    if (in->Signer.empty()) {
      *reason = "osslsigncode is not installed (on Debian: apt-get install osslsigncode); "
                "--sign signs with it";
      return false;
    }
  }
  // The setup program goes onto disk 1 under its own name: the rule of every file's name holds
  // for it too (all but the list's length limit, as for the volumes' names).
  std::string storedSetup, setupWhy;
  if (!NameToCp1252(BaseName(in->Setup), &storedSetup, &setupWhy) ||
      CheckEntryName(storedSetup, &setupWhy) == TrailerResult::BadName || storedSetup.empty()) {
    *reason = in->Setup + ": " + setupWhy;
    return false;
  }
  std::vector<std::string> names;
  for (const std::string& file : in->Files) {
    std::string name, why;
    if (!NameToCp1252(BaseName(file), &name, &why) ||
        CheckEntryName(name, &why) != TrailerResult::Ok) {
      *reason = file + ": " + why;
      return false;
    }
    names.push_back(name);
  }
  if (!CheckProductNames(names, in->InstallerMain, reason)) return false;

  // The lengths the system reports, to refuse an archive too large before reading it; a pipe
  // or a /proc file reports 0 and is measured when it is read.
  uint64_t total = 0, length = 0;
  for (size_t i = 0; i <= in->Files.size(); ++i) {
    if (!FileLength(i == 0 ? in->Main : in->Files[i - 1], &length, reason)) return false;
    total += length;
    if (total > static_cast<uint64_t>(INT32_MAX)) {
      *reason = (in->Product.empty() ? std::string() : in->Product + ": ") +
                "the files add up to more than 2147483647 bytes, more than the installer can unpack";
      return false;
    }
  }
  in->Names = names;

  PackedProgram existing;
  std::string why;
  switch (ReadPackedProgram(in->Setup, &existing, &why)) {
    case PackedResult::None:
      break;
    case PackedResult::Unreadable:
      *reason = why;
      return false;
    default:
      *reason = in->Setup + " already carries a file list; give the setup program as it was "
                "built, without one";
      return false;
  }
  uint64_t end = 0, table = 0;
  if (!DataEndOf(in->Setup, &end, &table, reason)) return false;
  if (table != 0) {
    *reason = in->Setup + " is signed: the file list goes behind the program, and the signature "
              "would no longer hold; give the program as it was built and sign the disk set's "
              "copy with --sign";
    return false;
  }
  int32_t diskCount = 0;
  int reads = 0;
  if (!ReadDiskCountOf(in->Setup, &diskCount, &reads, reason, &in->DiskRecordAt)) return false;
  if (in->SetDisks != 0) reads = diskCount = in->SetDisks;  // set in the copy on disk 1
  if (in->Disks == 0) in->Disks = reads;
  if (in->Disks != reads && !in->AnyDiskCount) {
    *reason = in->Setup + " reads " + std::to_string(reads) + " disk" + (reads == 1 ? "" : "s") +
              " (its disk count is " + std::to_string(diskCount) + "), not " +
              std::to_string(in->Disks) + ": it could not install that set";
    return false;
  }

  const std::string setupName = BaseName(in->Setup);
  for (int k = 1; k <= MaxDiskCount; ++k) {
    const std::string disk = JoinDir(in->Out, "disk" + std::to_string(k));
    std::error_code error;
    if (k <= in->Disks && fs::is_symlink(fs::symlink_status(fs::path(disk), error))) {
      *reason = disk + " is a symbolic link; pack writes into no link (remove it, or choose "
                       "another --out)";
      return false;
    }
    std::vector<std::string> targets = {JoinDir(disk, VolumeName(in->Volume, k))};
    if (k == 1) targets.push_back(JoinDir(disk, setupName));
    if (in->Images) targets.push_back(ImagePath(*in, k));
    for (const std::string& target : targets) {
      // A link counts, one that leads nowhere too: pack never writes through one.
      if (PathTaken(target)) {
        *reason = target + " already exists; pack writes a new disk set only (remove the old one)";
        return false;
      }
    }
    if (k <= in->Disks && SameFileName(setupName, VolumeName(in->Volume, k))) {
      *reason = "the setup program and volume " + std::to_string(k) + " would have the same name";
      return false;
    }
  }
  return true;
}

// Gives the program at path (its bytes in *program) the version resource of words. A program
// whose resources cannot grow, or that has none, gets none, with a warning; false with *reason
// naming path when its resources are damaged.
bool PutVersion(const std::string& path, std::vector<uint8_t>* program, const VersionWords& words,
                std::string* reason) {
  switch (SetVersionResource(program, VersionInfoBlock(words), reason)) {
    case VersionResult::Set:
      return true;
    case VersionResult::NoResources:
      PrintWarning(path + ": " + *reason + ", so it gets no version resource: Windows names no "
                          "product and no maker for it");
      return true;
    case VersionResult::Failed:
      break;
  }
  *reason = path + ": " + *reason;
  return false;
}

// Reads the setup program and the container, each file to its end, and makes the file list
// from what was read.
bool ReadPackInput(PackInput* in, std::string* reason) {
  // The installer unpacks at most 2147483647 bytes in all.
  const uint64_t most = static_cast<uint64_t>(INT32_MAX);
  if (!ReadWholeFile(in->Setup, &in->SetupBytes, reason, MaxSetupProgramBytes) ||
      !PatchSetupProgram(&in->SetupBytes, in->DiskRecordAt, in->SetDisks, in->Icon, in->Logo,
                         reason, in->IconAt, in->LogoAt) ||
      !PutVersion(in->Setup, &in->SetupBytes, in->SetupVersion, reason))
    return false;
  BlankBuiltInWords(&in->SetupBytes, in->SetupBytes.size(), in->Replaced);
  // A product file's files are regular files (a pipe put in place of one would hang the pack);
  // the command line's may be streams its user feeds.
  const FileKind kind = in->Product.empty() ? FileKind::AlsoStream : FileKind::Regular;
  if (!ReadWholeFile(in->Main, &in->Container, reason, most, kind)) return false;
  if (in->Container.empty()) {
    *reason = in->Main + ": the main program is empty";
    return false;
  }
  in->Trailer.Entries.clear();
  for (size_t i = 0; i < in->Files.size(); ++i) {
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(in->Files[i], &bytes, reason, most - in->Container.size(), kind)) return false;
    // The installed uninstaller reads the product's names, words and file list from the
    // record after its image, and shows the product's in its version resource: the one added
    // here and one the product lists alike.
    if (SameFileName(in->Names[i], UninstallerFile)) {
      if (!PutVersion(in->Files[i], &bytes, in->UninstallerVersion, reason)) return false;
      BlankBuiltInWords(&bytes, bytes.size(), in->Replaced);
      bytes.insert(bytes.end(), in->Record.begin(), in->Record.end());
    }
    in->Trailer.Entries.push_back({in->Names[i], static_cast<int32_t>(in->Container.size()),
                                   static_cast<int32_t>(bytes.size())});
    in->Container.insert(in->Container.end(), bytes.begin(), bytes.end());
  }
  in->Trailer.UnpackedSize = static_cast<int32_t>(in->Container.size());
  return true;
}

// Writes the disk set. On any failure removes what it wrote (files, then the folders it
// created), so that no half-written set is left.
bool WriteDiskSet(const PackInput& in, const std::vector<uint8_t>& program,
                  const std::vector<std::vector<uint8_t>>& volumes,
                  const std::vector<std::vector<uint8_t>>& images, std::string* reason) {
  std::vector<fs::path> created;  // folders this run made, outermost first
  std::vector<fs::path> written;
  // DIR one level at a time below the root ("/", "C:\\"), each one made here noted for the
  // clean-up. DIR is the caller's own: a link there is followed.
  auto makeOut = [&](const std::string& dir) {
    std::error_code error;
    const fs::path whole(dir);
    fs::path step = whole.root_path();
    for (const fs::path& part : whole.relative_path()) {
      step /= part;
      if (fs::is_directory(step, error)) continue;
      if (!fs::create_directory(step, error)) {
        *reason = step.string() + ": cannot create the folder (" + error.message() + ")";
        return false;
      }
      created.push_back(step);
    }
    return true;
  };
  // Below DIR, nothing is followed: a folder or file there that is a link is refused, and a
  // file is only ever made new.
  auto makeDisk = [&](const std::string& inside) {
    bool made = false;
    const bool ok = MakeFolderInside(in.Out, inside, &made, reason);
    if (made) created.push_back(fs::path(JoinDir(in.Out, inside)));
    return ok;
  };
  auto writeFile = [&](const std::string& inside, const std::vector<const std::vector<uint8_t>*>& parts) {
    if (!WriteFreshFile(in.Out, inside, parts, reason)) return false;
    written.push_back(fs::path(JoinDir(in.Out, inside)));
    return true;
  };

  bool ok = makeOut(in.Out);
  for (int k = 1; ok && k <= in.Disks; ++k) {
    const std::string disk = "disk" + std::to_string(k);
    ok = makeDisk(disk);
    if (ok && k == 1) ok = writeFile(disk + "/" + BaseName(in.Setup), {&program});
    if (ok) ok = writeFile(disk + "/" + VolumeName(in.Volume, k), {&volumes[k - 1]});
    if (ok && !images.empty()) ok = writeFile(disk + ".img", {&images[k - 1]});
  }
  if (ok) return true;
  std::error_code error;
  for (const fs::path& file : written) fs::remove(file, error);
  for (auto dir = created.rbegin(); dir != created.rend(); ++dir) fs::remove(*dir, error);
  *reason += "; nothing of the disk set was kept";
  return false;
}

// The command line's options into *in; false with the message printed when they are wrong.
bool ReadPackOptions(const CommandLine& line, PackInput* in) {
  in->Setup = OptionValue(line, "--setup", "");
  in->Main = OptionValue(line, "--main", "");
  in->Out = OptionValue(line, "--out", "");
  in->Volume = OptionValue(line, "--volume", VolumeFile);
  in->Product = OptionValue(line, "--product", "");
  in->Files = line.Operands;
  if (!in->Product.empty()) {
    // The product file is the one place that names the product's files and disks.
    for (const char* option : {"--main", "--disks", "--volume", "--any-disk-count"}) {
      if (HasOption(line, option)) {
        PrintError(std::string(option) + " cannot be given with --product: the product file " +
                   "says it (one place for each value)");
        return false;
      }
    }
    if (!in->Files.empty()) {
      PrintError("FILEs cannot be given with --product: the product file lists them in [Files]");
      return false;
    }
  }
  if ((in->Main.empty() && in->Product.empty()) || in->Out.empty()) {
    PrintError(std::string("pack needs --out and either --product or --main\n") + PackHelp);
    return false;
  }
  const std::string disks = OptionValue(line, "--disks", "");
  int64_t number = 0;
  if (!disks.empty() && !ParseNumber(disks, 1, MaxDiskCount, &number)) {
    const std::string most = std::to_string(MaxDiskCount);
    PrintError("--disks takes a number from 1 to " + most + " (the installer reads at most " + most +
               " volumes)");
    return false;
  }
  in->Disks = static_cast<int>(number);
  in->AnyDiskCount = HasOption(line, "--any-disk-count");
  in->Images = HasOption(line, "--images");
  if (in->AnyDiskCount && in->Disks == 0) {
    PrintError("--any-disk-count needs --disks");
    return false;
  }
  in->Sign = OptionValue(line, "--sign", "");
  for (const char* option : {"--sign-password", "--sign-password-file"}) {
    if (HasOption(line, option) && in->Sign.empty()) {
      PrintError(std::string(option) + " needs --sign");
      return false;
    }
  }
  if (HasOption(line, "--sign-password") && HasOption(line, "--sign-password-file")) {
    PrintError("--sign-password and --sign-password-file give the same password: give one");
    return false;
  }
  return true;
}

// The password of --sign's file: --sign-password, else the first line of
// --sign-password-file, else the environment's MKSETUP_SIGN_PASSWORD; and the signing time.
bool ReadSigningSecrets(const CommandLine& line, PackInput* in, std::string* reason) {
  if (in->Sign.empty()) return true;
  if (!SigningTime(&in->SignTime, reason)) return false;
  if (HasOption(line, "--sign-password")) {
    in->SignPassword = OptionValue(line, "--sign-password", "");
    return true;
  }
  if (HasOption(line, "--sign-password-file"))
    return ReadPasswordFile(OptionValue(line, "--sign-password-file", ""), &in->SignPassword, reason);
  const char* variable = std::getenv(SignPasswordVariable);
  in->SignPassword = variable != nullptr ? variable : "";
  return true;
}

// Without --setup: the setup program that the build puts beside this mksetup.
bool SetupBesideMksetup(PackInput* in, std::string* reason) {
  if (!in->Setup.empty()) return true;
  const std::string beside = JoinDir(ProgramFolder(), "setup.exe");
  if (!IsRegularFile(beside)) {
    *reason = "no --setup given, and no setup.exe beside mksetup (" + beside +
              "); build it with `make build`, or name one with --setup";
    return false;
  }
  in->Setup = beside;
  return true;
}

// The version resources' words from the product's values (a plan of built-in values where no
// product file is given).
void SetVersionWords(const ProductPlan& plan, PackInput* in) {
  in->SetupVersion = VersionWords{plan.Publisher, plan.SetupDescription, plan.Version,
                                  "", plan.Name, plan.Copyright};
  std::string why;
  if (!NameToCp1252(BaseName(in->Setup), &in->SetupVersion.FileName, &why))
    in->SetupVersion.FileName = "setup.exe";
  in->UninstallerVersion = in->SetupVersion;
  in->UninstallerVersion.Description = plan.UninstallerDescription;
  in->UninstallerVersion.FileName = UninstallerFile;
}

// The product file's values into *in: what it names takes the place of the options.
bool ReadProduct(PackInput* in, std::string* reason) {
  if (in->Product.empty()) {
    ProductPlan builtIn;
    builtIn.Name = ProductName;
    builtIn.Publisher = Publisher;
    builtIn.Version = ProductVersion;
    builtIn.Copyright = CopyrightLine;
    builtIn.SetupDescription = WithName(SetupDescriptionWords, ProductName);
    builtIn.UninstallerDescription = WithName(UninstallerDescriptionWords, ProductName);
    SetVersionWords(builtIn, in);
    return true;
  }
  ProductPlan plan;
  if (!ReadProductFile(in->Product, &plan, reason)) return false;
  in->Main = plan.Main;
  in->Files = plan.Files;
  in->Volume = plan.Volume;
  in->InstallerMain = plan.MainName;
  in->InstallerVolume = plan.VolumeStored;
  in->SetDisks = plan.Disks;
  in->Record = plan.Record;
  in->Icon = plan.Icon;
  in->Logo = plan.Logo;
  in->IconAt = plan.IconAt;
  in->LogoAt = plan.LogoAt;
  in->Replaced = plan.Replaced;
  SetVersionWords(plan, in);
  // A product that brings no uninstaller gets the project's own, which removes what the
  // installation's record names; the product record after its image gives it the product's
  // names.
  for (const std::string& name : plan.Names)
    if (SameFileName(name, UninstallerFile)) return true;
  const std::string uninstaller = JoinDir(ProgramFolder(), UninstallerFile);
  if (!IsRegularFile(uninstaller)) {
    *reason = in->Product + ": the product brings no " + UninstallerFile + ", and there is none "
              "beside mksetup to add (" + uninstaller + "; make build puts it there)";
    return false;
  }
  in->Files.push_back(uninstaller);
  return true;
}

// Compresses the container and decodes the result once, as the installer will, before anything
// is written: *stream is an archive that gives back exactly the container.
bool EncodeAndVerify(const PackInput& in, std::vector<uint8_t>* stream, std::string* reason) {
  if (!CompressBytes(in.Container, stream, reason)) return false;
  if (stream->size() > static_cast<size_t>(INT32_MAX)) {
    *reason = "the archive would be " + std::to_string(stream->size()) +
              " bytes, more than the installer can copy (2147483647)";
    return false;
  }
  // Compared block by block as it comes; the first difference stops the decode.
  size_t at = 0;
  bool same = true;
  const DecodeSink compare = [&](const uint8_t* bytes, size_t count) {
    same = count <= in.Container.size() - at &&
           std::equal(bytes, bytes + count, in.Container.begin() + static_cast<std::ptrdiff_t>(at));
    at += count;
    return same;
  };
  DecodeReport check;
  std::string why;
  const bool decoded = DecodeMemory(*stream, in.Trailer.UnpackedSize, compare, &check, &why);
  std::string problem = decoded ? StreamEndProblem(check, in.Trailer.UnpackedSize) : std::string();
  if (!same || !decoded || !problem.empty()) {
    *reason = "the compressed archive does not decode back to the files (" +
              (!same ? std::string("other bytes") : !decoded ? why : problem) +
              "); this is a fault of the encoder, nothing was written";
    return false;
  }
  return true;
}

// The stream cut into the volumes of in.Disks disks, disk 1 carrying setupBytes besides.
std::vector<std::vector<uint8_t>> SplitVolumes(const std::vector<uint8_t>& stream, int disks,
                                               size_t setupBytes) {
  std::vector<std::vector<uint8_t>> volumes;
  size_t at = 0;
  for (size_t size : SplitSizes(stream.size(), disks, setupBytes)) {
    volumes.emplace_back(stream.begin() + at, stream.begin() + at + size);
    at += size;
  }
  return volumes;
}

// The volumes' sums, as pack appends them before the file list.
std::vector<uint8_t> SumsOf(const std::vector<std::vector<uint8_t>>& volumes) {
  VolumeSums sums = {};
  sums.Count = static_cast<int32_t>(volumes.size());
  for (size_t k = 0; k < volumes.size(); ++k) {
    sums.Volumes[k] = VolumeSum{static_cast<int32_t>(volumes[k].size()),
                                Crc32Update(0, volumes[k].data(), volumes[k].size())};
  }
  std::vector<uint8_t> bytes(VolumeSumsMaxBytes);
  bytes.resize(WriteVolumeSums(sums, bytes.data()));
  return bytes;
}

// The floppy images of the disks (none without --images); false with *reason naming a disk that
// does not fit.
bool MakeImages(const PackInput& in, const std::vector<uint8_t>& program,
                const std::vector<std::vector<uint8_t>>& volumes,
                std::vector<std::vector<uint8_t>>* images, std::string* reason) {
  for (int k = 1; in.Images && k <= in.Disks; ++k) {
    std::vector<FloppyFile> files;
    std::string name, why;
    if (k == 1) {
      if (!NameToCp1252(BaseName(in.Setup), &name, &why)) {
        *reason = in.Setup + ": " + why;
        return false;
      }
      files.push_back({name, {&program}});
    }
    if (!NameToCp1252(VolumeName(in.Volume, k), &name, &why)) {
      *reason = "volume name \"" + in.Volume + "\": " + why;
      return false;
    }
    files.push_back({name, {&volumes[k - 1]}});
    images->emplace_back();
    if (!MakeFloppyImage("DISK" + std::to_string(k), files, &images->back(), &why)) {
      // The disk count is the product file's to say where one is given.
      *reason = "disk" + std::to_string(k) + " " + why + "; use more disks (" +
                (in.Product.empty() ? "--disks" : "Disks= in " + in.Product) + "), or no --images";
      return false;
    }
  }
  return true;
}

// What was written, and warnings about a set that installs but not as intended.
void ReportDiskSet(const PackInput& in, size_t streamBytes,
                   const std::vector<std::vector<uint8_t>>& volumes, size_t setupBytes) {
  PrintLine(JoinDir(JoinDir(in.Out, "disk1"), BaseName(in.Setup)) + ": " +
            std::to_string(in.Trailer.Entries.size()) + " files after a main program of " +
            std::to_string(in.Trailer.Entries.front().Offset) + " bytes, unpacked size " +
            std::to_string(in.Trailer.UnpackedSize));
  PrintLine("archive size " + std::to_string(streamBytes) + " bytes in " +
            std::to_string(in.Disks) + " volumes:");
  for (int k = 1; k <= in.Disks; ++k) {
    PrintLine("  disk" + std::to_string(k) + "/" + VolumeName(in.Volume, k) + "  " +
              std::to_string(volumes[k - 1].size()) + " bytes");
  }
  if (in.Images) PrintLine("floppy images " + ImagePath(in, 1) + " to " + ImagePath(in, in.Disks));
  if (!in.Sign.empty()) PrintLine("setup program signed with " + in.Sign);
  for (int k = 1; !in.Images && k <= in.Disks; ++k) {
    size_t disk = volumes[k - 1].size() + (k == 1 ? setupBytes : 0);
    if (disk > FloppyDiskBytes)
      PrintWarning("disk" + std::to_string(k) + " holds " + std::to_string(disk) +
                   " bytes, more than a 1.44 MB floppy disk (" + std::to_string(FloppyDiskBytes) +
                   "); use more disks or larger media");
  }
  std::vector<std::string> names;
  for (const TrailerRecord& entry : in.Trailer.Entries) names.push_back(entry.Name);
  WarnAboutProduct(names);
  std::string volume, main, why;
  if (NameToCp1252(in.Volume, &volume, &why) && !SameFileName(volume, in.InstallerVolume)) {
    PrintWarning("the installer looks for its first volume under the name " +
                 NameForDisplay(in.InstallerVolume));
  }
  if (NameToCp1252(BaseName(in.Main), &main, &why) && !SameFileName(main, in.InstallerMain)) {
    PrintWarning("the main program will be installed as " + NameForDisplay(in.InstallerMain) +
                 ", not as " + BaseName(in.Main));
  }
}

}  // namespace

int PackCommand(int argc, char** argv) {
  CommandLine line;
  int exitCode = ExitOk;
  if (!StartCommand(argc, argv,
                    {"--setup", "--main", "--out", "--volume", "--disks", "--product", "--sign",
                     "--sign-password", "--sign-password-file"},
                    {"--any-disk-count", "--images"}, PackHelp, 0,
                    SIZE_MAX, "FILEs", &line, &exitCode)) {
    return exitCode;
  }
  PackInput in;
  if (!ReadPackOptions(line, &in)) return ExitUsage;
  std::string reason;
  std::vector<uint8_t> trailerBytes, stream;
  if (!ReadSigningSecrets(line, &in, &reason) || !SetupBesideMksetup(&in, &reason) ||
      !ReadProduct(&in, &reason) ||
      !CheckPackInput(&in, &reason) || !ReadPackInput(&in, &reason) ||
      WriteSetupTrailer(in.Trailer, &trailerBytes, &reason) != TrailerResult::Ok ||
      !EncodeAndVerify(in, &stream, &reason)) {
    PrintError(reason);
    return ExitFailed;
  }
  const size_t sumsBytes = VolumeSumsFixedBytes + VolumeRecordBytes * static_cast<size_t>(in.Disks);
  const size_t ownBytes = in.SetupBytes.size();
  // Zeros in front of the product record make the program's length a multiple of 8. A signer
  // pads to that before it appends its table, and its padding would stand between the sum
  // block and the end where the installer looks for it.
  const size_t appendedBytes = in.Record.size() + sumsBytes + trailerBytes.size() + TrailerSumBytes;
  const size_t padding = (CertificateAlignment - (ownBytes + appendedBytes) % CertificateAlignment) %
                         CertificateAlignment;
  const std::vector<std::vector<uint8_t>> volumes =
      SplitVolumes(stream, in.Disks, ownBytes + padding + appendedBytes);
  std::vector<uint8_t> front(padding, 0);
  front.insert(front.end(), in.Record.begin(), in.Record.end());  // right before the sums
  const std::vector<uint8_t> appended = JoinPackedEnd(front, SumsOf(volumes), trailerBytes);
  std::vector<uint8_t> program = in.SetupBytes;
  program.insert(program.end(), appended.begin(), appended.end());
  std::vector<std::vector<uint8_t>> images;
  const Signing signing = {in.Sign, in.SignPassword, in.Signer, in.SignTime};
  if ((!in.Sign.empty() && !SignProgram(signing, ownBytes, &program, &reason)) ||
      !MakeImages(in, program, volumes, &images, &reason) ||
      !WriteDiskSet(in, program, volumes, images, &reason)) {
    PrintError(reason);
    return ExitFailed;
  }
  ReportDiskSet(in, stream.size(), volumes, program.size());
  return ExitOk;
}

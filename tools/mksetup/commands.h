// mksetup's commands, which main dispatches to: each takes the arguments after the command's
// name and gives the exit code. One file a family: expand_compress.cpp, pack.cpp,
// list_verify.cpp and init_texts.cpp.
#pragma once

int CompressCommand(int argc, char** argv);
int ExpandCommand(int argc, char** argv);
int PackCommand(int argc, char** argv);
int ListCommand(int argc, char** argv);
int VerifyCommand(int argc, char** argv);
int InitCommand(int argc, char** argv);
int TextsCommand(int argc, char** argv);

#pragma once
// What the front ends need of the spreadsheet layer, offered here so that
// they depend on the engine alone: the password a merge is handed and the
// source it asks (MergeOptions::passwords), the wiping of a typed password's
// other copies, a file's name as the messages show it, and the UTF-8
// decoding the merge's own text goes through.
#include "formats/file_io.h"
#include "formats/password.h"
#include "formats/text_decode.h"

using Password = formats::Password;
using PasswordSource = formats::PasswordSource;
using formats::decode_utf8;
using formats::quoted_name;
using formats::wipe_memory;

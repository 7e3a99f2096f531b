#pragma once
// The part of iconv(3) our decoders use, for Windows, whose C library has
// none: conversion to UTF-8 from the code pages Windows knows, through
// MultiByteToWideChar. Errors as iconv gives them: EILSEQ at a sequence the
// code page does not define, EINVAL at one cut short by the end of the input,
// E2BIG when the output is full; `*in` then points at that sequence.
#include <cstddef>

using iconv_t = void*;

// `to` must be "UTF-8"; `from` an iconv name ("GBK", "CP1252", ...). Returns
// (iconv_t)-1 for any other pair, or a code page Windows does not have.
iconv_t iconv_open(const char* to, const char* from);
// Every code page here is stateless: a null `in` resets nothing and returns 0.
std::size_t iconv(iconv_t cd, char** in, std::size_t* in_left, char** out, std::size_t* out_left);
int iconv_close(iconv_t cd);

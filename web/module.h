/*
 * Declares the page's entry points with C linkage, and under WebAssembly exports each under its
 * own unmangled name, so the page calls them by the names shown here.
 */
#pragma once

// The module's entry points (see module.cpp for what each does). Natively,
// for the benchmark's floor, they are plain C functions.
#ifdef __wasm__
#define BANDAS_EXPORT(name) __attribute__((export_name(#name)))
#else
#define BANDAS_EXPORT(name)
#endif

extern "C" {
// Call after _initialize and before any other entry point: it resets the table the others read.
BANDAS_EXPORT(bandas_open_link) int bandas_open_link(unsigned length);
BANDAS_EXPORT(bandas_error_band) int bandas_error_band();
BANDAS_EXPORT(bandas_set_count) int bandas_set_count(int count);
BANDAS_EXPORT(bandas_choose) int bandas_choose(int slot, int width, unsigned rgb);
BANDAS_EXPORT(bandas_set_colour_text) int bandas_set_colour_text(int slot, unsigned length);
BANDAS_EXPORT(bandas_render) int bandas_render();
BANDAS_EXPORT(bandas_bmp_bytes) const unsigned char* bandas_bmp_bytes();
BANDAS_EXPORT(bandas_bmp_size) unsigned bandas_bmp_size();
BANDAS_EXPORT(bandas_write_link_and_command) const char* bandas_write_link_and_command();
BANDAS_EXPORT(bandas_fit_rows) const unsigned char* bandas_fit_rows(int height);
BANDAS_EXPORT(bandas_get_count) int bandas_get_count();
BANDAS_EXPORT(bandas_get_width) int bandas_get_width(int slot);
BANDAS_EXPORT(bandas_get_rgb) unsigned bandas_get_rgb(int slot);
// A request larger than the current room replaces the buffer with a new block, so take the pointer
// afresh after each call.
BANDAS_EXPORT(bandas_text_buffer) char* bandas_text_buffer(unsigned size);
}

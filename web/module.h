#pragma once

// The module's entry points (see module.cpp for what each does). Natively,
// for the benchmark's floor, they are plain C functions.
#ifdef __wasm__
#define BANDAS_EXPORT(name) __attribute__((export_name(#name)))
#else
#define BANDAS_EXPORT(name)
#endif

extern "C" {
BANDAS_EXPORT(bandas_reset) void bandas_reset();
BANDAS_EXPORT(bandas_set_count) void bandas_set_count(int count);
BANDAS_EXPORT(bandas_get_count) int bandas_get_count();
BANDAS_EXPORT(bandas_set_band) void bandas_set_band(int slot, int width, unsigned rgb);
BANDAS_EXPORT(bandas_get_width) int bandas_get_width(int slot);
BANDAS_EXPORT(bandas_get_rgb) unsigned bandas_get_rgb(int slot);
BANDAS_EXPORT(bandas_render) int bandas_render();
BANDAS_EXPORT(bandas_fit_rows) const unsigned char* bandas_fit_rows(int height);
BANDAS_EXPORT(bandas_bmp_bytes) const unsigned char* bandas_bmp_bytes();
BANDAS_EXPORT(bandas_bmp_size) unsigned bandas_bmp_size();
BANDAS_EXPORT(bandas_text_buffer) char* bandas_text_buffer(unsigned size);
BANDAS_EXPORT(bandas_read_bands) int bandas_read_bands(unsigned length);
BANDAS_EXPORT(bandas_error_band) int bandas_error_band();
BANDAS_EXPORT(bandas_write_bands) unsigned bandas_write_bands();
BANDAS_EXPORT(bandas_read_colour) int bandas_read_colour(unsigned length);
}

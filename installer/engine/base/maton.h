// maton.h -- the keystream scrambler that hides the program's own string table.
//
// The keystream comes from a ring of one-bit cellular automata (Rule 30). It only keeps the
// texts from being read off the program file; it is no protection for passwords or user data.
#pragma once

#include <cstddef>

// XORs the keystream over data in place; the same call scrambles and unscrambles. key holds
// key_length bytes and room for 3 more, which the call appends while it works.
void maton_crypt(unsigned char* data, size_t length, unsigned char* key, size_t key_length);

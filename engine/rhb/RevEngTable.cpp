#include "RevEngTable.h"

#include <cstdlib>
#include <cstring>

#include "CellIndex.h"

// clang-format off
const RevEngTable engtblbuf[REV_ENG_ROWS] = {
    {"!mvs", "xca", "themselves"},  // 0
    {"!", "aa", "the"},  // 1

    {"\"!abs", "xca", "thereabouts"},  // 2
    {"\"!af", "xca", "thereafter"},  // 3
    {"\"!", "aa", "there"},  // 4
    {"\"*", "aa", "character"},  // 5
    {"\":ab", "xca", "whereabout"},  // 6
    {"\":", "aa", "where"},  // 7
    {"\"?", "aa", "through"},  // 8
    {"\"d", "aa", "day"},  // 9
    {"\"e", "aa", "ever"},  // 10
    {"\"f", "aa", "father"},  // 11
    {"\"h92f", "xca", "hereinbefore"},  // 12
    {"\"h9abv", "xca", "hereinabove"},  // 13
    {"\"h9af", "xca", "hereinafter"},  // 14
    {"\"hab", "xca", "hereabout"},  // 15
    {"\"haf", "xca", "hereafter"},  // 16
    {"\"h", "aa", "here"},  // 17
    {"\"k", "aa", "know"},  // 18
    {"\"l", "aa", "lord"},  // 19
    {"\"m", "aa", "mother"},  // 20
    {"\"n", "aa", "name"},  // 21
    {"\"of", "xca", "oneself"},  // 22
    {"\"os*", "xca", "onesuch"},  // 23
    {"\"o", "aa", "one"},  // 24
    {"\"p", "aa", "part"},  // 25
    {"\"q", "aa", "question"},  // 26
    {"\"r", "aa", "right"},  // 27
    {"\"s", "aa", "some"},  // 28
    {"\"t", "aa", "time"},  // 29
    {"\"u", "aa", "under"},  // 30
    {"\"w", "aa", "work"},  // 31
    {"\"y", "aa", "young"},  // 32
    {"\"\\", "aa", "ought"},  // 33

    {"#d", "ca", "bled"},  // 34
    {"#", "an", "number start"},  // 35
    {"#", "ca", "ble"},  // 36
    {"#", "aa", "#"},  // 37

    {"$", "aa", "ed"},  // 38

    {"%dn't", "xce", "shouldn't"},  // 39
    {"%d", "xca", "should"},  // 40
    {"%", "xce", "shall"},  // 41
    {"%", "aa", "sh"},  // 42

    {"&!", "xce", "and the"},  // 43
    {"&(!", "xce", "and of the"},  // 44
    {"&(a", "xce", "and of a"},  // 45
    {"&(", "xce", "and of"},  // 46
    {"&)!", "xce", "and with the"},  // 47
    {"&)", "xce", "and with"},  // 48
    {"&/or", "xce", "and/or"},  // 49
    {"&=!", "xce", "and for the"},  // 50
    {"&=", "xce", "and for"},  // 51
    {"&a", "xce", "and a"},  // 52
    {"&", "aa", "and"},  // 53

    {"''", "aa", ".."},  // 54
    {"'d", "cd", "'d"},  // 55
    {"'ll", "cd", "'ll"},  // 56
    {"'m", "cd", "'m"},  // 57
    {"'s", "cd", "'s"},  // 58
    {"'t", "cd", "'t"},  // 59
    {"'", ".a", "."},  // 60
    {"'", "ca", "'"},  // 61

    {"(!", "xce", "of the"},  // 62
    {"(&", "xce", "of and"},  // 63
    {"(a", "xce", "of a"},  // 64
    {"(", "aa", "of"},  // 65

    {")!", "xce", "with the"},  // 66
    {")a", "xce", "with a"},  // 67
    {")", "aa", "with"},  // 68

    {"*n", "xca", "children"},  // 69
    {"*n", "cd", "children"},  // 70
    {"*", "xce", "child"},  // 71
    {"*", "aa", "ch"},  // 72

    {"+", "ca", "ing"},  // 73
    {"+", "pa", "ing"},  // 74
    {"+", "aa", "+"},  // 75

    {",n", "ca", "ation"},  // 76
    {",y", "ca", "ally"},  // 77
    {",y/,n", "xce", "Y/N"},  // 78
    {",,", "aa", "capital start"},  // 79
    {",7", "sxs", "["},  // 80
    {",8", "axs", "'"},  // 81
    {",", "aa", "capital next"},  // 82

    {"-;t", "aa", "comment"},  // 83
    {"-;y", "aa", "comity"},  // 84
    {"--", "aa", "--"},  // 85
    {"-", "-a", "-"},  // 86
    {"-", "ss", "-"},  // 87
    {"-", "xcb", "com"},  // 88

    {".", "nn", "."},  // 89
    {".d", "ca", "ound"},  // 90
    {".e", "ca", "ance"},  // 91
    {".n", "ca", "sion"},  // 92
    {".s", "ca", "less"},  // 93
    {".t", "ca", "ount"},  // 94
    {".", "aa", "_"},  // 95

    {"/a#", "aa", "stable"},  // 96
    {"/um#", "aa", "stumble"},  // 97
    {"/", "xce", "still"},  // 98
    {"/", "aa", "st"},  // 99

    {"0'", "aa", "'"},  // 100
    {"0", "ss", "was"},  // 101
    {"0", "xc~", "was"},  // 102
    {"0", "xc#", "by "},  // 103
    {"0", "xcb", "by "},  // 104
    {"0", "aa", "\""},  // 105

    {"1", "cm", "ea"},  // 106
    {"1", "aa", ","},  // 107

    {"2c", "xce", "because"},  // 108
    {"2com+", "xce", "becoming"},  // 109
    {"2gan", "xce", "began"},  // 110
    {"2get", "xce", "beget"},  // 111
    {"2g9", "xce", "begin"},  // 112
    {"2g9n}", "xce", "beginner"},  // 113
    {"2g9n+", "xce", "beginning"},  // 114
    {"2g\"o", "xce", "begone"},  // 115
    {"2got", "xce", "begot"},  // 116
    {"2gott5", "xce", "begotten"},  // 117
    {"2gun", "xce", "begun"},  // 118
    {"2fh&", "xce", "beforehand"},  // 119
    {"2f", "xce", "before"},  // 120
    {"2hh", "xcb", "behindh"},  // 121
    {"2hs", "xce", "behinds"},  // 122
    {"2h", "xce", "behind"},  // 123
    {"2+", "xce", "being"},  // 124
    {"2ll", "aa", "belittle"},  // 125
    {"2l", "xce", "below"},  // 126
    {"2n", "xce", "beneath"},  // 127
    {"2ss", "xce", "besides"},  // 128
    {"2s", "xce", "beside"},  // 129
    {"2t", "xce", "between"},  // 130
    {"2y", "xce", "beyond"},  // 131
    {"2", "xca", "be"},  // 132
    {"2", "cm", "bb"},  // 133
    {"2", "aa", ";"},  // 134

    {"3cvg", "xca", "conceiving"},  // 135
    {"3cv", "xca", "conceive"},  // 136
    {"3p", "na", "%"},  // 137
    {"3", "xcb", "con"},  // 138
    {"3", "cm", "cc"},  // 139
    {"3", "aa", ":"},  // 140

    {"4brl", "aa", ".brl"},  // 141
    {"4com", "ca", ".com"},  // 142
    {"4doc", "aa", ".doc"},  // 143
    {"4dll", "aa", ".dll"},  // 144
    {"4exe", "aa", ".exe"},  // 145
    {"4htm", "aa", ".htm"},  // 146
    {"4hwp", "aa", ".hwp"},  // 147
    {"4ppt", "aa", ".ppt"},  // 148
    {"4rtf", "aa", ".rtf"},  // 149
    {"4txt", "aa", ".txt"},  // 150
    {"4xls", "aa", ".xls"},  // 151
    {"4", "xc#", "$"},  // 152
    {"4", "xcb", "dis"},  // 153
    {"4", "cm", "dd"},  // 154
    {"4", "aa", "."},  // 155

    {"5", "ss", "enough"},  // 156
    {"5", "aa", "en"},  // 157

    {"6", "xc#", "to "},  // 158
    {"6", "xcb", "to "},  // 159
    {"6", "cm", "ff"},  // 160
    {"6", "aa", "!"},  // 161

    {"7'", "aa", "]"},  // 162
    {"7", "ss", "were"},  // 163
    {"7", "cm", "gg"},  // 164
    {"7", "sxs", "("},  // 165
    {"7", "aa", ")"},  // 166

    {"8", "ss", "his"},  // 167
    {"8", "xcxd", "\""},  // 168
    {"8", "aa", "?"},  // 169

    {"96", "xc#", "into "},  // 170
    {"96", "xcb", "into "},  // 171
    {"99", "xca", "*"},  // 172
    {"9som*", "xca", "insomuch"},  // 173
    {"9", "aa", "in"},  // 174

    {":", "xce", "which"},  // 175
    {":", "aa", "wh"},  // 176

    {";,,", "aa", "letter capital start"},  // 177
    {";,", "aa", "letter next capital"},  // 178
    {";e", "ca", "ence"},  // 179
    {";g", "ca", "ong"},  // 180
    {";l", "ca", "ful"},  // 181
    {";n", "ca", "tion"},  // 182
    {";s", "ca", "ness"},  // 183
    {";t", "ca", "ment"},  // 184
    {";y", "ca", "ity"},  // 185
    {";", "aa", "letter next"},  // 186

    {"<", "aa", "gh"},  // 187

    {"=!", "xce", "for the"},  // 188
    {"=a", "xce", "for a"},  // 189
    {"=esd", "xca", "foresaid"},  // 190
    {"=", "aa", "for"},  // 191

    {">#iz", "aa", "arbleiz"},  // 192
    {">", "aa", "ar"},  // 193

    {"?im#", "aa", "thimble"},  // 194
    {"?yf", "xce", "thyself"},  // 195
    {"?", "xce", "this"},  // 196
    {"?", "aa", "th"},  // 197

    {"@3p", "aa", "%"},  // 198
    {"@@", "aa", "@"},  // 199
    {"@[", "aa", "["},  // 200
    {"@\\", "aa", "@\\"},  // 201
    {"@]", "aa", "]"},  // 202
    {"@^", "aa", "^"},  // 203

    {"a4m4", "aa", "a.m."},  // 204
    {"a=esd", "xca", "aforesaid"},  // 205
    {"abvbo>d", "xca", "aboveboard"},  // 206
    {"abv", "xce", "above"},  // 207
    {"ab", "xce", "about"},  // 208
    {"acly", "xce", "accordingly"},  // 209
    {"acr", "xce", "across"},  // 210
    {"ac", "xce", "according"},  // 211
    {"ac", "cd", "according"},  // 212
    {"af?", "xcb", "afterth"},  // 213
    {"af\"t", "xca", "aftertime"},  // 214
    {"af%", "xcb", "aftersh"},  // 215
    {"af-", "xca", "after-"},  // 216
    {"afbi", "xcb", "afterbi"},  // 217
    {"afbu", "xcb", "afterbu"},  // 218
    {"afc>", "xcb", "aftercar"},  // 219
    {"afcl", "xcb", "aftercl"},  // 220
    {"afd", "xcb", "afterd"},  // 221
    {"afgl", "xcb", "aftergl"},  // 222
    {"afli", "xcb", "afterli"},  // 223
    {"afm", "xcb", "afterm"},  // 224
    {"afns", "xca", "afternoons"},  // 225
    {"afn", "xca", "afternoon"},  // 226
    {"afpa9", "xca", "afterpain"},  // 227
    {"afpiec", "xca", "afterpiec"},  // 228
    {"aft]ye>", "xca", "afteryear"},  // 229
    {"afta", "xcb", "afterta"},  // 230
    {"afws", "xca", "afterwards"},  // 231
    {"afw", "xce", "afterward"},  // 232
    {"af^w", "xca", "afterword"},  // 233
    {"af", "xce", "after"},  // 234
    {"ag/", "xce", "against"},  // 235
    {"ag", "xce", "again"},  // 236
    {"al?", "xce", "although"},  // 237
    {"alm", "xce", "almost"},  // 238
    {"alr", "xce", "already"},  // 239
    {"alt", "xce", "altogether"},  // 240
    {"alw", "xce", "always"},  // 241
    {"al", "xce", "also"},  // 242
    {"asm*", "xca", "asmuch"},  // 243
    {"a", "aa", "a"},  // 244

    {"b#", "xcn", "plus number start"},  // 245
    {"bl;s", "xca", "blindness"},  // 246
    {"blf", "xca", "blindf"},  // 247
    {"bll", "xca", "blindl"},  // 248
    {"bls", "xca", "blinds"},  // 249
    {"bl", "xce", "blind"},  // 250
    {"brl", "xca", "braille"},  // 251
    {"brl,note", "aa", "braillNote"},  // 252
    {"bum#", "aa", "bumble"},  // 253
    {"b", "xce", "but"},  // 254
    {"b", "aa", "b"},  // 255

    {"c't", "xce", "can't"},  // 256
    {"ca#", "aa", "cable"},  // 257
    {"cdn't", "xce", "couldn't"},  // 258
    {"cd", "xce", "could"},  // 259
    {"com#", "xcn", "plus number start"},  // 260
    {"c", "xce", "can"},  // 261
    {"c", "aa", "c"},  // 262

    {"dcld", "cd", "declared"},  // 263
    {"dclg", "xca", "declaring"},  // 264
    {"dcl", "xca", "declare"},  // 265
    {"dcl", "cd", "declare"},  // 266
    {"dcvd", "cd", "deceived"},  // 267
    {"dcvg", "xca", "deceiving"},  // 268
    {"dcv", "xca", "deceive"},  // 269
    {"dcv", "cd", "deceive"},  // 270
    {"dou#", "aa", "double"},  // 271
    {"d\\#", "aa", "double"},  // 272
    {"d", "xce", "do"},  // 273
    {"d", "aa", "d"},  // 274

    {"ei", "xce", "either"},  // 275
    {"e", "xce", "every"},  // 276
    {"e", "aa", "e"},  // 277

    {"f#", "xcn", "plus number start"},  // 278
    {"f/", "xca", "first"},  // 279
    {"f/", "cd", "first"},  // 280
    {"fr%", "xca", "friendsh"},  // 281
    {"fr.s", "xca", "friendless"},  // 282
    {"frl", "xca", "friendl"},  // 283
    {"frs", "xce", "friends"},  // 284
    {"frs", "cd", "friends"},  // 285
    {"fr", "xce", "friend"},  // 286
    {"fr", "cd", "friend"},  // 287
    {"f", "xce", "from"},  // 288
    {"f", "aa", "f"},  // 289

    {"gadab", "xca", "gadabout"},  // 290
    {"ga9sd", "xca", "gainsaid"},  // 291
    {"gdansk", "xca", "gdansk"},  // 292
    {"gd", "xca", "good"},  // 293
    {"grt", "xca", "great"},  // 294
    {"g", "xce", "go"},  // 295
    {"g", "aa", "g"},  // 296

    {"hmf", "xca", "himself"},  // 297
    {"hm", "xca", "him"},  // 298
    {"hum#", "aa", "humble"},  // 299
    {"h]f", "xca", "herself"},  // 300
    {"h", "xce", "have"},  // 301
    {"h", "aa", "h"},  // 302

    {"immly", "xca", "immediately"},  // 303
    {"imm", "xce", "immediate"},  // 304
    {"i", "aa", "i"},  // 305

    {"j", "xce", "just"},  // 306
    {"j", "aa", "j"},  // 307

    {"k", "xce", "knowledge"},  // 308
    {"k", "aa", "k"},  // 309

    {"l#", "xcn", "plus number start"},  // 310
    {"layab", "xca", "layabout"},  // 311
    {"ll-", "xca", "little-"},  // 312
    {"ll/", "xca", "littlest"},  // 313
    {"ll;s", "xca", "littleness"},  // 314
    {"llneck", "xca", "littleneck"},  // 315
    {"llr", "xca", "littler"},  // 316
    {"ll", "xce", "little"},  // 317
    {"lpt#", "xcn", "plus number start"},  // 318
    {"lrs", "cd", "letters"},  // 319
    {"lr", "xca", "letter"},  // 320
    {"lr", "cd", "letter"},  // 321
    {"l", "xce", "like"},  // 322
    {"l", "aa", "l"},  // 323

    {"m#", "xcn", "plus number start"},  // 324
    {"m*", "xca", "much"},  // 325
    {"m/n't", "xce", "mustn't"},  // 326
    {"m/", "xca", "must"},  // 327
    {"m>ab", "xca", "marabout"},  // 328
    {"mac", "aa", "mac"},  // 329
    {"ma#", "aa", "mable"},  // 330
    {"myf", "xce", "myself"},  // 331
    {"m", "xce", "more"},  // 332
    {"m", "aa", "m"},  // 333

    {"nec", "xce", "necessary"},  // 334
    {"nec", "cd", "necessary"},  // 335
    {"nei", "xce", "neither"},  // 336
    {"nons*", "xca", "nonsuch"},  // 337
    {"n", "xce", "not"},  // 338
    {"n", "aa", "n"},  // 339

    {"o'c", "xcd", "o'clock"},  // 340
    {"ov]m*", "xca", "overmuch"},  // 341
    {"ov]pd", "xca", "overpaid"},  // 342
    {"o", "aa", "o"},  // 343

    {"p4m4", "aa", "p.m."},  // 344
    {"p]cvg", "xca", "perceiving"},  // 345
    {"p]cv", "xca", "perceive"},  // 346
    {"p]h", "xce", "perhaps"},  // 347
    {"po/pd", "xce", "postpaid"},  // 348
    {"prepd", "xce", "prepaid"},  // 349
    {"pd", "xce", "paid"},  // 350
    {"p", "xce", "people"},  // 351
    {"p", "aa", "p"},  // 352

    {"qk", "xca", "quick"},  // 353
    {"q", "xce", "quite"},  // 354
    {"q", "aa", "q"},  // 355

    {"r.dab", "xca", "roundabout"},  // 356
    {"rcvg", "xca", "receiving"},  // 357
    {"rcv", "xca", "receive"},  // 358
    {"relr", "xca", "reletter"},  // 359
    {"reqk5", "xca", "requicken"},  // 360
    {"repd", "xce", "repaid"},  // 361
    {"rjcg", "xca", "rejoicing"},  // 362
    {"rjc", "xca", "rejoice"},  // 363
    {"runab", "xca", "runabout"},  // 364
    {"r\\/ab", "xca", "roustabout"},  // 365
    {"r", "xce", "rather"},  // 366
    {"r", "aa", "r"},  // 367

    {"s*like", "xca", "suchlike"},  // 368
    {"s*", "xce", "such"},  // 369
    {"sa#", "aa", "sable"},  // 370
    {"sd", "xce", "said"},  // 371
    {"soo?sd", "xca", "soothsaid"},  // 372
    {"sta#", "aa", "stable"},  // 373
    {"s", "xce", "so"},  // 374
    {"s", "aa", "s"},  // 375

    {"t#", "xcn", "plus number start"},  // 376
    {"t'd", "xce", "that'd"},  // 377
    {"t'll", "xce", "that'll"},  // 378
    {"t's", "xce", "that's"},  // 379
    {"ta#clo?", "xca", "tablecloth"},  // 380
    {"td", "xca", "today"},  // 381
    {"tgr", "xce", "together"},  // 382
    {"thim#", "aa", "thimble"},  // 383
    {"tm", "xce", "tomorrow"},  // 384
    {"tn", "xce", "tonight"},  // 385
    {"tum#", "aa", "tumble"},  // 386
    {"turnab", "xca", "turnabout"},  // 387
    {"t", "xce", "that"},  // 388
    {"t", "aa", "t"},  // 389

    {"unsd", "xca", "unsaid"},  // 390
    {"u", "xce", "us"},  // 391
    {"u", "aa", "u"},  // 392

    {"v", "xce", "very"},  // 393
    {"voice,note", "aa", "voiceNote"},  // 394
    {"v", "aa", "v"},  // 395

    {"wdn't", "xce", "wouldn't"},  // 396
    {"wd", "xca", "would"},  // 397
    {"w", "xce", "will"},  // 398
    {"w", "aa", "w"},  // 399

    {"x'd", "xce", "it'd"},  // 400
    {"x'll", "xce", "it'll"},  // 401
    {"x's", "xce", "it's"},  // 402
    {"xf", "xce", "itself"},  // 403
    {"xs", "xce", "its"},  // 404
    {"x_4", "aa", "it."},  // 405
    {"x", "xce", "it"},  // 406
    {"x", "aa", "x"},  // 407

    {"y'd", "xce", "you'd"},  // 408
    {"y'll", "xce", "you'll"},  // 409
    {"y're", "xce", "you're"},  // 410
    {"y've", "xce", "you've"},  // 411
    {"y/n", "xce", "y/n"},  // 412
    {"yrs", "xce", "yours"},  // 413
    {"yrf", "xca", "yourself"},  // 414
    {"yrvs", "xca", "yourselves"},  // 415
    {"yr", "xce", "your"},  // 416
    {"y", "xce", "you"},  // 417
    {"y", "aa", "y"},  // 418

    {"z", "xce", "as"},  // 419
    {"z", "aa", "z"},  // 420

    {"[", "aa", "ow"},  // 421

    {"\\-", "xca", "out-"},  // 422
    {"\\rvs", "xca", "ourselves"},  // 423
    {"\\", "xce", "out"},  // 424
    {"\\", "aa", "ou"},  // 425

    {"]", "aa", "er"},  // 426

    {"^!", "aa", "these"},  // 427
    {"^:", "aa", "whose"},  // 428
    {"^?", "aa", "those"},  // 429
    {"^u", "aa", "upon"},  // 430
    {"^w", "aa", "word"},  // 431
    {"^", "aa", "^"},  // 432

    {"_!", "aa", "their"},  // 433
    {"_~", "aa", "~"},  // 434
    {"_c", "aa", "cannot"},  // 435
    {"_h", "aa", "had"},  // 436
    {"_m", "aa", "many"},  // 437
    {"_s", "aa", "spirit"},  // 438
    {"_w", "aa", "world"},  // 439
    {"_#", "aa", "#"},  // 440
    {"_%", "aa", "%"},  // 441
    {"_&", "aa", "&"},  // 442
    {"_'", "aa", "'"},  // 443
    {"_(", "aa", "("},  // 444
    {"_)", "aa", ")"},  // 445
    {"_*", "aa", "*"},  // 446
    {"_+", "aa", "ASCII start"},  // 447
    {"_-", "aa", "-"},  // 448
    {"_/", "aa", "/"},  // 449
    {"_1", "aa", ","},  // 450
    {"_2", "aa", ";"},  // 451
    {"_3", "aa", ":"},  // 452
    {"_4brl", "aa", ".brl"},  // 453
    {"_4com", "aa", ".com"},  // 454
    {"_4doc", "aa", ".doc"},  // 455
    {"_4dll", "aa", ".dll"},  // 456
    {"_4exe", "aa", ".exe"},  // 457
    {"_4htm", "aa", ".htm"},  // 458
    {"_4hwp", "aa", ".hwp"},  // 459
    {"_4ppt", "aa", ".ppt"},  // 460
    {"_4rtf", "aa", ".rtf"},  // 461
    {"_4txt", "aa", ".txt"},  // 462
    {"_4xls", "aa", ".xls"},  // 463
    {"_4", "aa", "."},  // 464
    {"_5", "aa", "+"},  // 465
    {"_6", "aa", "!"},  // 466
    {"_7", "aa", "\""},  // 467
    {"_8", "aa", "?"},  // 468
    {"_:", "aa", "termination"},  // 469
    {"_l", "aa", "<"},  // 470
    {"_=", "aa", "="},  // 471
    {"_?", "aa", "]"},  // 472
    {"_[", "aa", "{"},  // 473
    {"_|", "aa", "\\"},  // 474
    {"_]", "aa", "}"},  // 475
    {"_^", "aa", "^"},  // 476
    {"_@", "aa", "@"},  // 477
    {"_{", "aa", "{"},  // 478
    {"_\\", "aa", "\\"},  // 479
    {"_}", "aa", "}"},  // 480
    {"_~", "aa", "^"},  // 481
    {"_`", "aa", "@"},  // 482
};

namespace RevEngTrans {

// Twenty-three one-letter strings and a final empty one. The letters a, i and o are absent: their
// one-cell rows in engtblbuf give just the letter itself, while each letter listed also has an xce
// row with a word, such as b for but. IsDefendLetter searches the list through InList, whose test
// for a zero character keeps the empty row from matching. A letter that is given a word row in
// engtblbuf needs an entry here too, or the letter-sign, initial and hyphen rules of CRevTransEng
// will pass it by.
const char DefendYakTB[DEFEND_YAK_ROWS][20] = {
    "b", "c", "d", "e", "f", "g", "h", "j", "k", "l", "m", "n",
    "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z", "",
};

const char DefendYakTB2[DEFEND_YAK2_ROWS][20] = {
    "=", "(", ")", "&", "/", "\\", "*", "!", "?", "%", ":",
};

}  // namespace RevEngTrans
// clang-format on

namespace {

// Fills an array that must arrive zeroed. A group is opened at the first row with a new first cell
// and closed when another begins, so the rows of one cell have to stay together: a second run of
// the same cell further down would overwrite iStart and iEnd, and the earlier run could no longer
// be found. The groups themselves may come in any order, as they do where [ follows z. Entries for
// cells that begin no row stay zero, and since 0 is also a valid row number, a reader must test ch
// before using iStart and iEnd.
void BuildIndex(IdxEngTable* index) {
    // The entry number is the cell minus 0x21: ! is 0x21, so entry 0 gets rows 0 to 1; a is 0x61,
    // so entry 64 gets rows 204 to 244; _ is 0x5F, so entry 62 gets rows 433 to 482. That last
    // group has no successor to close it and takes its end from REV_ENG_ROWS - 1. The unsigned
    // char cast keeps a cell of 0x80 or more from giving a negative entry where char is signed.
    // The setter writes ch[0] alone; the zeros behind it end the string.
    BuildCellIndex(
        index, ENG_INDEX_ENTRIES, REV_ENG_ROWS,
        [](int row) { return static_cast<unsigned char>(engtblbuf[row].comp[0]); },
        [](IdxEngTable& e, int row) { e.ch[0] = engtblbuf[row].comp[0]; });
}

}  // namespace

bool IsJoinedWordsigns(const char* cells, size_t n) {
    const auto in = [](char c, const char* set) { return c != 0 && std::strchr(set, c); };
    if (n < 2 || !in(cells[0], "&=()") || !in(cells[n - 1], "!a(&")) return false;
    for (size_t k = 1; k + 1 < n; ++k) {
        if (!in(cells[k], "(&")) return false;
    }
    return true;
}

// Gives the caller an index of its own, equal in content to the one DefaultRevEngIndex returns.
// The caller owns the block and must hand it to FreeEngIndex once, after the last lookup through
// it. A null result may be left in idxtblbuf as it is: FindTblIndex then falls back on the static
// index, so reading goes on with the same rows.
IdxEngTable* MakeEngIndex() {
    // NewCellIndex takes the entry type from BuildIndex's parameter and allocates with calloc,
    // which matters twice: the block has to start as zeros for unused entries to read as empty,
    // and it has to come from the C heap for FreeEngIndex to release it. The count is the bound
    // FindTblIndex checks before it reads an entry; a smaller one here would let that check pass
    // on memory outside the block. BuildIndex runs only when the allocation succeeded.
    return NewCellIndex(ENG_INDEX_ENTRIES, BuildIndex);
}

// Ends the life of an index made by MakeEngIndex. Null is accepted, because free does nothing with
// it, so a failed allocation needs no special case. The pointer from DefaultRevEngIndex must not
// come here: it is static storage, and its const type stops it from being passed without a cast.
// If the block is still in idxtblbuf, that pointer has to be replaced or set to null before the
// next lookup, as FindTblIndex follows a non-null pointer there.
void FreeEngIndex(IdxEngTable* index) {
    // Pairs with the calloc in NewCellIndex; delete would be undefined on this block. One call is
    // enough, because an entry consists of a character array and two integers and owns nothing
    // else. If IdxEngTable gains a member that owns memory, this line and the calloc have to
    // change together.
    std::free(index);
}

// Returns the index that FindTblIndex uses when idxtblbuf is null. It is const because its callers
// read the same entries, and it stays valid for the rest of the program, so callers neither copy
// nor free it. Unlike MakeEngIndex it does not return null, since no heap memory is asked for.
const IdxEngTable* DefaultRevEngIndex() {
    // The array is a local static of this template instance, so BuildIndex runs on the first call,
    // and later calls return the same pointer without building again. The language makes other
    // threads wait while the first one initializes it. The first call may even come from the
    // constructor of a global object in another source file: engtblbuf consists of constants and
    // is in place before such constructors run.
    return StaticCellIndex<IdxEngTable, ENG_INDEX_ENTRIES, BuildIndex>();
}

// Ids of the program's pictures, by resource type (a PNG and a bitmap may share a number).
// The pictures are drawn by draw-images.sh.
#pragma once
//
// Looks of the bitmap buttons, in the order normal, pressed, hover, look 5, disabled, selected:
//   Back, Next, dialog buttons  214, 215, 212, 213, 211, 215   (120 x 31)
//   Close                       376, 377, 375, 375, 374, 377   (18 x 18, on the title band)
//   sending PC                  387, 388, 386, 386, 244, 389   (300 x 104; receiving PC 405-409,
//                                                              USB 410-414, network 400-404)
//   USB drive                   248, 249, 247, 247, 246, 245   (262 x 78)
//   configuration link          367, 368, 368, 368, 367, 368   (535 x 20)
//   account                     319, 321, 322, 322, 323, 323   (150 x 44)
//   advanced mode               417, 415, 416, 416, 415, 415   (133 x 26; wide form 420, 418, 419)
// Looks of the PNG icon buttons, in the order normal, hover, latched, pressed, fifth:
//   Help 223, 222, 221, 224, 224; Install 228, 227, 226, 229, 229 (17 x 17);
//   install link 231, 230, 232, 232, 230 (17 x 15).
//   address list 433, 434, 435, 435, 434 (22 x 22).

// PNG pictures (drawn with alpha through GDI+)
#define IDP_LIST_BACKGROUND            195
#define IDP_HELP_LATCHED               221
#define IDP_HELP_HOVER                 222
#define IDP_HELP_NORMAL                223
#define IDP_HELP_PRESSED               224
#define IDP_INSTALL_LATCHED            226
#define IDP_INSTALL_HOVER              227
#define IDP_INSTALL_NORMAL             228
#define IDP_INSTALL_PRESSED            229
#define IDP_INSTALL_LINK_HOVER         230
#define IDP_INSTALL_LINK_NORMAL        231
#define IDP_INSTALL_LINK_PRESSED       232
#define IDP_ADDRESS_LIST_NORMAL        433
#define IDP_ADDRESS_LIST_HOVER         434
#define IDP_ADDRESS_LIST_PRESSED       435
#define IDP_MESSAGE_BACKGROUND         258
#define IDP_FAILURE                    259
#define IDP_MESSAGE_INFO               260
#define IDP_FADE_LINE                  270
#define IDP_BATTERY                    276
#define IDP_ACCOUNT_BOX                286
#define IDP_ACCOUNT_LINE               287
#define IDP_CONFIG_PICTURE             289
#define IDP_ARROW                      291
#define IDP_LINK_SEPARATOR             292
#define IDP_ACCOUNT_NEW                327
#define IDP_TITLE_MARK                 372
#define IDP_MAIN_BACKGROUND            373
#define IDP_LOGO                       379
#define IDP_PAGE_BACKGROUND            381
#define IDP_INTRO_PICTURE              382
#define IDP_SEPARATOR                  395
#define IDP_BULLET_TRANSPORT           423
#define IDP_BULLET_STATE               424
#define IDP_RESULT_BOX                 425
#define IDP_HINT_BOX                   426
#define IDP_ROW_MARKER                 427

// Animations (type "GIF")
#define IDG_WAIT_BAR                   361
#define IDG_BUSY_BAR                   363

// Bitmaps (static pictures and the looks of the bitmap buttons)
#define IDB_SMALL_MARK                 165
#define IDB_TREE_CHECKS                194
#define IDB_COLUMN_LINE                200
#define IDB_BUTTON_DISABLED            211
#define IDB_BUTTON_HOVER               212
#define IDB_BUTTON_HOVER2              213
#define IDB_BUTTON_NORMAL              214
#define IDB_BUTTON_PRESSED             215
#define IDB_SEND_DISABLED              244
#define IDB_DRIVE_SELECTED             245
#define IDB_DRIVE_DISABLED             246
#define IDB_DRIVE_HOVER                247
#define IDB_DRIVE_NORMAL               248
#define IDB_DRIVE_PRESSED              249
#define IDB_HINT_MARKER                261
#define IDB_NUMBER_FRAME               266
#define IDB_LINE                       269
#define IDB_ACCOUNT_NORMAL             319
#define IDB_ACCOUNT_PRESSED            321
#define IDB_ACCOUNT_HOVER              322
#define IDB_ACCOUNT_CHOSEN             323
#define IDB_LINK_NORMAL                367
#define IDB_LINK_HOVER                 368
#define IDB_CLOSE_DISABLED             374
#define IDB_CLOSE_HOVER                375
#define IDB_CLOSE_NORMAL               376
#define IDB_CLOSE_PRESSED              377
#define IDB_HEADING_MARK               378
#define IDB_TITLE                      379
#define IDB_SEND_HOVER                 386
#define IDB_SEND_NORMAL                387
#define IDB_SEND_PRESSED               388
#define IDB_SEND_SELECTED              389
#define IDB_HEADING_MARK_LIGHT         396
#define IDB_NETWORK_DISABLED           400
#define IDB_NETWORK_HOVER              401
#define IDB_NETWORK_NORMAL             402
#define IDB_NETWORK_PRESSED            403
#define IDB_NETWORK_SELECTED           404
#define IDB_RECEIVE_DISABLED           405
#define IDB_RECEIVE_HOVER              406
#define IDB_RECEIVE_NORMAL             407
#define IDB_RECEIVE_PRESSED            408
#define IDB_RECEIVE_SELECTED           409
#define IDB_USB_DISABLED               410
#define IDB_USB_HOVER                  411
#define IDB_USB_NORMAL                 412
#define IDB_USB_PRESSED                413
#define IDB_USB_SELECTED               414
#define IDB_ADVANCED_PRESSED           415
#define IDB_ADVANCED_HOVER             416
#define IDB_ADVANCED_NORMAL            417
#define IDB_ADVANCED_WIDE_PRESSED      418
#define IDB_ADVANCED_WIDE_HOVER        419
#define IDB_ADVANCED_WIDE_NORMAL       420

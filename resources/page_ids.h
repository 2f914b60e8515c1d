// Template and control ids of the wizard pages and the program's other dialogs.
// A control id may repeat in different dialogs; each dialog has its own prefix.
#pragma once

// Intro page: welcome pictures and the offer to copy the install package
#define IDD_INTRO                        103
#define IDC_INTRO_INSTALLDESC            1048
#define IDC_INTRO_PAGEDESC               1063
// Its own number, apart from IDC_INSTALLBTN (1047) of the main window and IDC_FINISH_INSTALLBTN
// (1138) of the sending PC's end page.
#define IDC_INTRO_INSTALLBTN             1095
#define IDC_INTRO_INSTALLLINK            1224

// Migration type page: sending or receiving PC, USB drive or network
#define IDD_SELECTMIGRATIONTYPE          130
// MARK2 has the lower number (1049) and MARK1 the higher (1050), so sorting these by id reverses
// their names.
#define IDC_MIGTYPE_MARK2                1049
#define IDC_MIGTYPE_MARK1                1050
// TITLE1, TITLE2 and PAGEDESC take 1061 to 1063 here, the same three numbers as on the account
// mapping page.
#define IDC_MIGTYPE_TITLE1               1061
#define IDC_MIGTYPE_TITLE2               1062
#define IDC_MIGTYPE_PAGEDESC             1063
// The four choice buttons run 1066 to 1069 in the order of CSelectMigrationType::Choice, so 1066
// plus the choice gives the id: kUsb (2) gives 1068, the USB button.
#define IDC_MIGTYPE_SENDPC               1066
#define IDC_MIGTYPE_RECEIVEPC            1067
#define IDC_MIGTYPE_USB                  1068
#define IDC_MIGTYPE_NETWORK              1069
#define IDC_MIGTYPE_COLUMNLINE           1092

// Data selection page: accounts, data categories and the folder tree
#define IDD_SELECTDATA                   104
#define IDC_SELDATA_BOX                  1057
#define IDC_SELDATA_TREE                 1090
#define IDC_SELDATA_FOLDERCOUNT          1096
#define IDC_SELDATA_FILECOUNT            1097
#define IDC_SELDATA_TOTALSIZE            1098
// The four account controls run 1123 to 1126, the same numbers as the first account labels of the
// mapping page and three address fields of the sending PC's network page.
#define IDC_SELDATA_ACCOUNT0             1123
#define IDC_SELDATA_ACCOUNT1             1124
#define IDC_SELDATA_ACCOUNT2             1125
#define IDC_SELDATA_ACCOUNT3             1126
#define IDC_SELDATA_SYSTEM               1185
// Categories 0 to 6 run 1202 to 1208 and their labels run 1215 to 1221, so each label is its
// category plus 13: category 4 is 1206 and its label is 1219.
#define IDC_SELDATA_CATEGORY0            1202
#define IDC_SELDATA_CATEGORY1            1203
#define IDC_SELDATA_CATEGORY2            1204
#define IDC_SELDATA_CATEGORY3            1205
#define IDC_SELDATA_CATEGORY4            1206
#define IDC_SELDATA_CATEGORY5            1207
#define IDC_SELDATA_CATEGORY6            1208
#define IDC_SELDATA_SYSTEMLABEL          1214
#define IDC_SELDATA_CATLABEL0            1215
#define IDC_SELDATA_CATLABEL1            1216
#define IDC_SELDATA_CATLABEL2            1217
#define IDC_SELDATA_CATLABEL3            1218
#define IDC_SELDATA_CATLABEL4            1219
#define IDC_SELDATA_CATLABEL5            1220
#define IDC_SELDATA_CATLABEL6            1221
#define IDC_SELDATA_ADVANCED             1229
#define IDC_SELDATA_TITLE                1231
// The description here is 1232, not the 1063 of most pages; the USB drive page uses 1232 as well.
#define IDC_SELDATA_PAGEDESC             1232
#define IDC_SELDATA_FOLDERCAPTION        1235
#define IDC_SELDATA_FILECAPTION          1236

// USB drive page: the USB drives that can hold the store
#define IDD_SELECTDATASTORE              149
// DRIVE0 (1015) stands apart from DRIVE1 to DRIVE5 (1099 to 1103), so adding a drive index to
// DRIVE0 finds no drive control: drive 3 is 1101.
#define IDC_DATASTORE_DRIVE0             1015
#define IDC_DATASTORE_TITLE              1059
#define IDC_DATASTORE_TITLEMARK          1060
#define IDC_DATASTORE_DRIVE1             1099
#define IDC_DATASTORE_DRIVE2             1100
#define IDC_DATASTORE_DRIVE3             1101
#define IDC_DATASTORE_DRIVE4             1102
#define IDC_DATASTORE_DRIVE5             1103
#define IDC_DATASTORE_NOUSB1             1104
#define IDC_DATASTORE_NOUSB2             1105
// 1170 is the heading mark on every run, end, network and configuration page too, while 1154 is a
// title on the run pages and the receiving PC's end page.
#define IDC_DATASTORE_HEADING            1154
#define IDC_DATASTORE_HEADINGMARK        1170
#define IDC_DATASTORE_PAGEDESC           1232
// 1246 is the transport control on this page, the run pages, both end pages and both network
// pages.
#define IDC_DATASTORE_TRANSPORT          1246

// Account mapping page: where each account of the sending PC goes
#define IDD_ACCOUNTMAPPING               146
#define IDC_ACCMAP_TITLE1                1061
#define IDC_ACCMAP_TITLE2                1062
#define IDC_ACCMAP_PAGEDESC              1063
// CAccountMapping passes 146, this template's number, to CWizardPage. LABEL0 to LABEL4 run 1123 to
// 1127.
#define IDC_ACCMAP_LABEL0                1123
#define IDC_ACCMAP_LABEL1                1124
#define IDC_ACCMAP_LABEL2                1125
#define IDC_ACCMAP_LABEL3                1126
#define IDC_ACCMAP_LABEL4                1127
// The lists are not one run: LIST0 to LIST2 are 1163 to 1165, MARK1 takes 1166, and LIST3 and
// LIST4 are 1167 and 1168, so LIST0 plus 3 lands on MARK1.
#define IDC_ACCMAP_LIST0                 1163
#define IDC_ACCMAP_LIST1                 1164
#define IDC_ACCMAP_LIST2                 1165
#define IDC_ACCMAP_MARK1                 1166
#define IDC_ACCMAP_LIST3                 1167
#define IDC_ACCMAP_LIST4                 1168
#define IDC_ACCMAP_MARK2                 1169

// USB run page: progress of scanstate or loadstate on the USB drive
#define IDD_RUNMIGRATION                 106
// The USB run page and the receiving PC's network run page below use identical numbers control for
// control, from PAGEDESC 1063 to STATEVALUE 1247.
#define IDC_RUNUSB_PAGEDESC              1063
// STEP is 1111, the number that both network configuration pages give their TITLE and the main
// window and message box give IDC_TITLEPICTURE and IDC_MSG_HEADING.
#define IDC_RUNUSB_STEP                  1111
#define IDC_RUNUSB_BUBBLE1               1114
#define IDC_RUNUSB_BUBBLE2               1115
#define IDC_RUNUSB_MARKER1               1119
#define IDC_RUNUSB_MARKER2               1120
#define IDC_RUNUSB_TITLE                 1154
#define IDC_RUNUSB_PERCENT               1156
#define IDC_RUNUSB_PERCENTLABEL          1157
#define IDC_RUNUSB_TRANSMETHOD           1158
#define IDC_RUNUSB_STATE                 1159
#define IDC_RUNUSB_ANIMATION             1162
#define IDC_RUNUSB_HEADINGMARK           1170
#define IDC_RUNUSB_HEADING               1226
#define IDC_RUNUSB_TRANSPORT             1246
#define IDC_RUNUSB_STATEVALUE            1247

// Network run page of the receiving PC
#define IDD_RUNMIGRATIONTARGET           121
// Same numbers as the USB run page, so a control looked up by number has its counterpart on the
// other page.
#define IDC_RUNTGT_PAGEDESC              1063
#define IDC_RUNTGT_STEP                  1111
#define IDC_RUNTGT_BUBBLE1               1114
#define IDC_RUNTGT_BUBBLE2               1115
#define IDC_RUNTGT_MARKER1               1119
#define IDC_RUNTGT_MARKER2               1120
#define IDC_RUNTGT_TITLE                 1154
#define IDC_RUNTGT_PERCENT               1156
#define IDC_RUNTGT_PERCENTLABEL          1157
#define IDC_RUNTGT_TRANSMETHOD           1158
#define IDC_RUNTGT_STATE                 1159
#define IDC_RUNTGT_ANIMATION             1162
#define IDC_RUNTGT_HEADINGMARK           1170
#define IDC_RUNTGT_HEADING               1226
#define IDC_RUNTGT_TRANSPORT             1246
#define IDC_RUNTGT_STATEVALUE            1247

// Network run page of the sending PC
#define IDD_RUNMIGRATIONSOURCE           122
#define IDC_RUNSRC_PAGEDESC              1063
#define IDC_RUNSRC_STEP                  1111
#define IDC_RUNSRC_BUBBLE1               1114
#define IDC_RUNSRC_BUBBLE2               1115
#define IDC_RUNSRC_MARKER1               1119
#define IDC_RUNSRC_MARKER2               1120
#define IDC_RUNSRC_TITLE                 1154
#define IDC_RUNSRC_PERCENT               1156
#define IDC_RUNSRC_PERCENTLABEL          1157
// The sending PC's run page departs from the other two run pages here: 1158 and 1159 become the
// time label and time, TRANSMETHOD moves to 1160 and STATE moves to 1163.
#define IDC_RUNSRC_TIMELABEL             1158
#define IDC_RUNSRC_TIME                  1159
#define IDC_RUNSRC_TRANSMETHOD           1160
#define IDC_RUNSRC_ANIMATION             1162
#define IDC_RUNSRC_STATE                 1163
#define IDC_RUNSRC_HEADINGMARK           1170
#define IDC_RUNSRC_HEADING               1226
#define IDC_RUNSRC_TRANSPORT             1246
#define IDC_RUNSRC_STATEVALUE            1247

// End page of the sending PC
#define IDD_FINISH                       105
// The two end pages share PAGEDESC 1063, HEADINGMARK 1170, RESULTMARK 1241, TRANSPORT 1246,
// STATEVALUE 1247 and HEADING 1248; their other controls have different numbers.
#define IDC_FINISH_PAGEDESC              1063
#define IDC_FINISH_LINE2                 1135
#define IDC_FINISH_LINE3                 1136
#define IDC_FINISH_LINE4                 1137
#define IDC_FINISH_INSTALLBTN            1138
// Labels 1139 to 1141 and values 1142 to 1144 follow the order files, size, time, so each value is
// its label plus 3, and the separators are 1155 to 1157.
#define IDC_FINISH_FILESLABEL            1139
#define IDC_FINISH_SIZELABEL             1140
#define IDC_FINISH_TIMELABEL             1141
#define IDC_FINISH_FILES                 1142
#define IDC_FINISH_SIZE                  1143
#define IDC_FINISH_TIME                  1144
#define IDC_FINISH_LINE1                 1145
#define IDC_FINISH_FILESSEP              1155
#define IDC_FINISH_SIZESEP               1156
#define IDC_FINISH_TIMESEP               1157
// TITLE is 1158 here, the number of TRANSMETHOD on the USB and receiving-PC run pages and on the
// receiving PC's end page.
#define IDC_FINISH_TITLE                 1158
#define IDC_FINISH_RESULTTITLE           1159
#define IDC_FINISH_TRANSMETHOD           1160
#define IDC_FINISH_STATE                 1161
#define IDC_FINISH_HEADINGMARK           1170
#define IDC_FINISH_INSTALLLINK           1227
#define IDC_FINISH_RESULTMARK            1241
#define IDC_FINISH_TRANSPORT             1246
#define IDC_FINISH_STATEVALUE            1247
#define IDC_FINISH_HEADING               1248

// End page of the receiving PC
#define IDD_COMPLETE                     109
#define IDC_COMPLETE_PAGEDESC            1063
// Labels 1143 to 1145, values 1146 to 1148 and separators 1150 to 1152 keep the files, size, time
// order, each value its label plus 3, but with numbers of their own: the files value is 1146 here
// and 1142 on the sending PC's end page.
#define IDC_COMPLETE_FILESLABEL          1143
#define IDC_COMPLETE_SIZELABEL           1144
#define IDC_COMPLETE_TIMELABEL           1145
#define IDC_COMPLETE_FILES               1146
#define IDC_COMPLETE_SIZE                1147
#define IDC_COMPLETE_TIME                1148
#define IDC_COMPLETE_LINE2               1149
#define IDC_COMPLETE_FILESSEP            1150
#define IDC_COMPLETE_SIZESEP             1151
#define IDC_COMPLETE_TIMESEP             1152
#define IDC_COMPLETE_TITLE               1154
#define IDC_COMPLETE_RESULTTITLE         1157
#define IDC_COMPLETE_TRANSMETHOD         1158
#define IDC_COMPLETE_STATE               1159
#define IDC_COMPLETE_LINE1               1160
#define IDC_COMPLETE_HEADINGMARK         1170
#define IDC_COMPLETE_RESULTMARK          1241
#define IDC_COMPLETE_TRANSPORT           1246
#define IDC_COMPLETE_STATEVALUE          1247
#define IDC_COMPLETE_HEADING             1248

// Sending PC on the network: waiting for the receiving PC, own address
#define IDD_NTCONFIG                     114
// On both network pages 1111 is the title, 1114 and 1115 the bubbles, 1119 and 1120 the markers,
// 1122 to 1125 the four address fields, and 1250 and 1251 the key label and key.
#define IDC_NTCONFIG_PAGEDESC            1063
#define IDC_NTCONFIG_TITLE               1111
#define IDC_NTCONFIG_TITLEMARK           1112
#define IDC_NTCONFIG_BUBBLE1             1114
#define IDC_NTCONFIG_BUBBLE2             1115
#define IDC_NTCONFIG_BUBBLE3             1116
#define IDC_NTCONFIG_MARKER1             1119
#define IDC_NTCONFIG_MARKER2             1120
#define IDC_NTCONFIG_ADDRESSLIST         1121
// ADDRESS1 to ADDRESS4 run 1122 to 1125 and FRAME1 to FRAME4 run 1129 to 1132, so each frame is
// its address field plus 7: address 2 is 1123 and frame 2 is 1130.
#define IDC_NTCONFIG_ADDRESS1            1122
#define IDC_NTCONFIG_ADDRESS2            1123
#define IDC_NTCONFIG_ADDRESS3            1124
#define IDC_NTCONFIG_ADDRESS4            1125
// MARKER3 is 1126, not next to MARKER1 and MARKER2 (1119, 1120), while BUBBLE3 follows BUBBLE2 at
// 1116.
#define IDC_NTCONFIG_MARKER3             1126
#define IDC_NTCONFIG_FRAME1              1129
#define IDC_NTCONFIG_FRAME2              1130
#define IDC_NTCONFIG_FRAME3              1131
#define IDC_NTCONFIG_FRAME4              1132
#define IDC_NTCONFIG_TRANSMETHOD         1158
#define IDC_NTCONFIG_STATE               1159
#define IDC_NTCONFIG_HEADINGMARK         1170
#define IDC_NTCONFIG_HEADING             1226
// ANIMATION is 1238 here but 1243 on the receiving PC's page; WAITDESC here and SEARCHDESC there
// share 1240.
#define IDC_NTCONFIG_ANIMATION           1238
#define IDC_NTCONFIG_SHOWADDRESS         1239
#define IDC_NTCONFIG_WAITDESC            1240
#define IDC_NTCONFIG_SENDPC              1242
#define IDC_NTCONFIG_TRANSPORT           1246
#define IDC_NTCONFIG_STATEVALUE          1247
#define IDC_NTCONFIG_KEYLABEL            1250
#define IDC_NTCONFIG_KEY                 1251

// Receiving PC on the network: search for the sending PC or a typed address
#define IDD_NTCONFIGTCP                  113
#define IDC_NTCONFIGTCP_PAGEDESC         1063
#define IDC_NTCONFIGTCP_TITLE            1111
#define IDC_NTCONFIGTCP_BUBBLE1          1114
#define IDC_NTCONFIGTCP_BUBBLE2          1115
#define IDC_NTCONFIGTCP_MARKER1          1119
#define IDC_NTCONFIGTCP_MARKER2          1120
#define IDC_NTCONFIGTCP_ADDRESS1         1122
#define IDC_NTCONFIGTCP_ADDRESS2         1123
#define IDC_NTCONFIGTCP_ADDRESS3         1124
#define IDC_NTCONFIGTCP_ADDRESS4         1125
// RECEIVEPC takes 1154, the title number of the run pages; SENDPC on the sending PC's page is
// 1242.
#define IDC_NTCONFIGTCP_RECEIVEPC        1154
#define IDC_NTCONFIGTCP_TRANSMETHOD      1158
#define IDC_NTCONFIGTCP_STATE            1159
#define IDC_NTCONFIGTCP_HEADINGMARK      1170
#define IDC_NTCONFIGTCP_HEADING          1226
#define IDC_NTCONFIGTCP_SEARCHDESC       1240
// TITLEMARK is 1241 here but 1112 on the sending PC's page; 1241 is also the result mark on both
// end pages.
#define IDC_NTCONFIGTCP_TITLEMARK        1241
#define IDC_NTCONFIGTCP_ANIMATION        1243
#define IDC_NTCONFIGTCP_CANCEL           1244
#define IDC_NTCONFIGTCP_RETRY            1245
#define IDC_NTCONFIGTCP_TRANSPORT        1246
#define IDC_NTCONFIGTCP_STATEVALUE       1247
#define IDC_NTCONFIGTCP_KEYLABEL         1250
#define IDC_NTCONFIGTCP_KEY              1251

// Configuration page: settings links after the migration
#define IDD_CONFIGURATION                108
// Title 1154 and heading mark 1170 match the run pages, but PAGEDESC is 1172, the only page
// description with that number.
#define IDC_CONFIG_TITLE                 1154
#define IDC_CONFIG_HEADINGMARK           1170
#define IDC_CONFIG_PAGEDESC              1172
#define IDC_CONFIG_SECTIONMARK           1173
#define IDC_CONFIG_NETLABEL              1175
#define IDC_CONFIG_SECURITYLABEL         1176
#define IDC_CONFIG_NOTE                  1177
// BULLET1, BULLET2 and APPLIST to RECOVERY run 1178 to 1184, while the network status and security
// controls are 1200 and 1201, apart from their labels 1175 and 1176.
#define IDC_CONFIG_BULLET1               1178
#define IDC_CONFIG_BULLET2               1179
#define IDC_CONFIG_APPLIST               1180
#define IDC_CONFIG_DISPLAY               1181
#define IDC_CONFIG_UPDATE                1182
#define IDC_CONFIG_SUPPORT               1183
#define IDC_CONFIG_RECOVERY              1184
#define IDC_CONFIG_NETSTATUS             1200
#define IDC_CONFIG_SECURITY              1201

// Address list: the sending PC's network adapters and their addresses
#define IDD_IPLIST                       120
// OK is 1091 and CANCEL is 1130, the number of FRAME2 on the sending PC's network page; neither is
// IDOK (1) or IDCANCEL (2).
#define IDC_IPLIST_OK                    1091
#define IDC_IPLIST_CANCEL                1130
#define IDC_IPLIST_TITLE                 1131
#define IDC_IPLIST_LIST                  1171

// Application list of the sending PC
#define IDD_SWLIST                       312
// IDD_SWLIST is 312, above every other template number here; its controls 1209 to 1213 follow the
// data selection page's categories (1202 to 1208).
#define IDC_SWLIST_ICON                  1209
#define IDC_SWLIST_SAVE                  1210
#define IDC_SWLIST_CLOSE                 1211
#define IDC_SWLIST_LIST                  1212
#define IDC_SWLIST_DESC                  1213

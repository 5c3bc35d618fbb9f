#!/usr/bin/env python3
"""Writes the fuzz seeds: small pieces of the packed demo game and hand-made cases.

    python3 tests/fuzz/make_seeds.py BUILD/demo-game tests/fuzz/seeds
"""
import os
import sys

game, out = sys.argv[1], sys.argv[2]


def read(name):
    with open(os.path.join(game, name), 'rb') as f:
        return f.read()


def unmask(b):
    return bytes(c ^ ((0xc7 - i) & 0xff) for i, c in enumerate(b))


def put(target, name, data):
    d = os.path.join(out, target)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, name), 'wb') as f:
        f.write(data)


def sound_entries(b, record=24):
    """(offset, pcm, next) of each entry of an Ogg sound archive."""
    out = []
    i = 0
    while 8 + record * i + 32 <= len(b):
        r = b[8 + record * i:8 + record * i + 32]
        try:
            off, pcm, nxt = int(r[0:8], 16), int(r[8:16], 16), int(r[24:32], 16)
        except ValueError:
            break
        if nxt < off or nxt > len(b):
            break
        out.append((off, pcm, nxt))
        i += 1
    return out


def one_entry_archive(stream, pcm):
    head = b'XXXXXXXX' + b'%08x%08x' % (56, pcm) + b'00000000' + b'%08x' % (56 + len(stream)) + b'0' * 16
    return head + stream


# System.ini and the settings.
put('system_ini', 'demo', read('System.ini'))
put('system_ini', 'short', read('System.ini')[:40])
put('settings_files', 'demo', read('data/System.odn'))
# Text archives, the executor's scripts and the definitions.
for name in ('data02.odn', 'data03.odn', 'data06.odn'):
    put('text_archive', name, bytes([1, 9, 2, 3, 4, 5, 6, 7]) + unmask(read(name)))
put('window_definition', 'demo', b'\x00' + unmask(read('data06.odn')))
put('window_definition', 'hand', b'\x01' + b'0000000000000000' b'00000000ffffffff'
    b'%SetWindowEx(1,2,3,4);\r\n%Window(0,10,20,300,100);$%Other(5);')
put('screen_definition', 'demo', b'\x02\x01' + unmask(read('data06.odn')))
put('option_definition', 'demo', b'\x02\x03' + unmask(read('data06.odn')))
put('option_definition', 'hand', b'\x00\x07' + b'0000000000000000' b'00000000ffffffff'
    b'%SetBGMVolume(10,10,10,20,0,0,5,0);%SetSEMute(30,10,10,20,0,0,0,0,1);'
    b'%SetCVVolume(50,10,10,20,0,0,5,0,2,9);%SetWindowColor_R(10,100,8,8,0,0);'
    b'%SetWindowSample(10,200,64,32,0,0);%SetPopUp(0,1,2,300,40,0,0);%SetLogMode(1,2,3,4,0,0,7,8,1);'
    b'%SetCvSystem_Parts(0,0,0,0,0,0,0,0,20);%SetCvSystem_Volume(1,1,1,1,0,0,1,9);%SetReturn(600,400,30,30,0,0,3);$')
put('save_menu_definition', 'hand', b'\x00\x40\x30' + b'0000000000000000' b'00000000ffffffff'
    b'%SetSaveSysState(1,41,0,0,640,480,0,0,1);%SetLoadMenu(80,120,0,0);%SetLoadMenu(80,160,99,13);'
    b'%SetLoadMenu(1,1,1,14);%ChangeMode(1,500,440,64,20,0,400);%SetPageButton(400,440,64,20,64,400,1,30);'
    b'%CloseSaveSystem(580,440,48,20,128,400);%SetObject(0,0,64,24,0,0,87);%UpDataMenu(5,10,10,64,20,0,0);$')
put('choice_definition', 'hand', b'\x00' + b'0000000000000000' b'00000000ffffffff'
    b'%SetSelectWindow(1,10,20,400,80,0,0);%SetRollWindow(1,10,20,400,80,0,100);'
    b'%SetReadedWindow(1,10,20,400,80,0,200);%SetMouseArea(10,20,400,80,1);%SetSelectFont(1,30,40);$')
# The chart and the system menu over hand-made archives.
put('menu_screens', 'chart', b'\x00\x05' + b'0000000000000000' b'00000000ffffffff'
    b'%SetChartObject(16,16,64,31,0,0,1502,0,0,48,24,0);%SetLootObject(80,24,16,8,0,0,0,200,0);'
    b'%SetChartExit(900,700,64,32,64,64);%SetChartPosition(2);%SetValue(600,20,16,24,0,80,2,4);$')
put('menu_screens', 'system', b'\x01\x07' + b'0000000000000000' b'00000000ffffffff'
    b'%SetPinObject(0,0,64,32,64,0,0,0);%SetFadePattern(16,1);%CreateMenuObject(100,100,0,5,0,1,2,0,0,0,0,0);'
    b'%AddMenuRoll(0,1600,1,0,0,0,0,0,0);%CreateValObject(300,20,16,24,0,80,0,1);%SetMemoryMode();%End();$')
put('change_menu_definition', 'hand', b'\x00\x03\x01\x02' + b'0000000000000000' b'00000000ffffffff'
    b'%SetButtonType();%SetMenuFlag(1,7);%SetMenuButton(10,20,64,32,0,0,0);%SetMenuButton(90,20,64,32,64,0,1);'
    b'%SetChCharactor(0,100,101,10);%SetChCharactorEx(10,11,12,13,14);%SetChBackGround(5,0,1,9,0,0,3);$')
story = unmask(read('data03.odn'))
body = story[story.find(b'ffffffff') + 8:]
put('executor', 'story', body[:3000])
put('executor', 'system', unmask(read('data02.odn'))[32:])
put('executor', 'hand', b'%SetFlag(1,1);%IfFlag(1,1);%SetCount(3,-5);%Message("\x82\xa0");\r\n%CP_Start(1);%Wait(10);')
for i, t in enumerate([b'%A(7,"x");', b'%SetCount(1,-2,3);\r\n%B("q",4-5,);', b'%Def(1,2,3)$%X(4);',
                       b'%' + b'N' * 40 + b'(12345678901,2);']):
    for rule in (0, 1, 2, 3, 30):
        put('tokenizer', 'case%d_%d' % (i, rule), bytes([rule]) + t)
# Run-length data: hand-made groups.
put('group_rle', 'runs', bytes([16, 0, 0x03, 1, 2, 3, 0, 2, 4, 5, 6, 0, 1, 7, 8, 9, 10]))
put('group_rle', 'plain', bytes([4, 0, 0x00]) + bytes(range(40)))
# Pictures: the small archives whole.
put('picture_archive', 'data08', bytes([4, 0, 8, 8]) + read('data08.odn'))
put('picture_archive', 'data01', bytes([2, 0, 16, 16]) + read('data01.odn')[:4096])
put('picture_archive', 'data00', bytes([0, 0, 0, 0]) + read('Data00.odn')[:4096])
# Sounds: the smallest entry of a voice archive as a one-entry archive, in every family.
voice = read('snd/data00.odn')
off, pcm, nxt = min((e for e in sound_entries(voice) if e[2] > e[0]), key=lambda e: e[2] - e[0])
arch = one_entry_archive(voice[off:nxt], pcm)
for family in range(5):
    put('sound_archive', 'voice%d' % family, bytes([family, 0]) + arch)
put('sound_archive', 'pcm', bytes([5, 0x10]) + b'YYYYYYYY' b'00000028qqqqqqqq0000002cqqqqqqqq' b'\x01\x02\x03\x04')
put('sound_archive', 'bigpcm', bytes([0, 0]) + b'XXXXXXXX' b'000000380fffffe0zzzzzzzz0000003b00000000zzzzzzzz' b'ABC')
# Sound lines and background sounds: the same one-entry archive on every channel, and a
# hand-made raw line file of two entries.
for channel in (0, 2, 3):
    put('sound_lines', 'ogg%d' % channel, bytes([channel, 0, 0, 1, 0]) + arch)
put('sound_lines', 'pcm', bytes([1, 0, 1, 2, 0]) + b'YYYYYYYY' b'00000038qqqqqqqq00000040qqqqqqqq'
    b'00000044qqqqqqqq' b'\x01\x02\x03\x04\x05\x06\x07\x08' b'\x10\x20\x30\x40')


def quick_save(mode=0, script=0, count=3):
    """A quick save built from the layout's table: every masked field holds its mask."""
    a, b, c = 0x6b, 0x2d, 0x93
    f = bytearray(13358)
    f[0] = mode ^ a
    f[1:101] = bytes([a]) * 100
    f[101:201] = bytes([b]) * 100
    f[201] = script ^ a
    f[202:204] = bytes([count // 255, count % 255])
    f[204] = a
    f[205:235] = bytes([a]) * 30
    f[237] = c
    f[10950:10953] = bytes([c]) * 3
    f[10955] = c
    f[10957] = a
    f[10958:11008] = bytes([a]) * 50
    f[11008:11010] = bytes([script // 255, script % 255])
    for w in range(6):
        f[11378 + 4 * w] = c
    return bytes(f)


put('save_file', 'quick', quick_save())
put('save_file', 'choice', quick_save(mode=9))
q = quick_save(mode=40)
put('save_file', 'slot', q[:10958] + bytes(16 + 147456) + q[10958:])
# The demo's movie archive: its MPEG entry and its Windows Media entry.
put('movie_archive', 'demo_mpeg', bytes([0, 0]) + read('movie.odn'))
put('movie_archive', 'demo_asf', bytes([1, 1]) + read('movie.odn'))

#!/usr/bin/env python3
"""Writes LocalDataSeed.sql, the shipped content of the local store.

The parameter table is built from compact rows (the frequency-plan family by rule, the rest listed
below) so that the committed SQL stays consistent; run with --check to compare instead of write.
"""

import argparse
import pathlib
import sys

# Equipment type sets that many parameters share (two-digit hex types).
TYPE_SETS = {
    "all": ["%02X" % t for t in range(0x01, 0x15)],
    "A": "01 02 05 07 09 0B 0F 11".split(),
    "V": "01 02 06 07 09 0B 0F 11".split(),
    "C": "01 02 03 04 05 06 07 09 0B 0F 11".split(),
    "S": "01 02 03 04 05 06 07 09 0B 0E 0F 11".split(),
    "W": "01 02 04 07 09 0B 0F 11".split(),
    "P": "08 0A 0C 0D 10 13 14".split(),
    "Q": "08 0A 0D 10 13 14".split(),
    "R": "08 0A".split(),
}

# Code Len Type Unit Set Flag, then "types: name" groups separated by "; ".
# The frequency-plan family (0200-02F7, 0600-06F0) is made by frequency_plan().
OTHER_PARAMS = """\
0002 04 12 00 01 0 all: Equipment Factory Code
0003 04 12 00 00 1 all: Equipment Type
0005 17 21 00 01 0 all: Manufacture Serial No.
000A 17 21 00 00 0 all: Norvane Software Version
0022 1B 21 00 00 0 all: Norvane ID Code
0030 17 21 00 00 0 all: Booster Software Version
0101 07 10 00 01 1 all: Station No.
0102 04 12 00 01 1 all: Equipment No.
0130 07 23 00 01 1 all: Control Center Ip Address
0131 05 16 00 01 1 all: Control Center Port
0133 07 23 00 01 1 all: Equipment Ip Address
0134 05 16 00 01 1 all: Equipment Port
0135 07 23 00 01 1 all: Equipment Subnet Mask
0136 07 23 00 01 1 all: Equipment Default Gateway
0137 09 24 00 01 1 all: Equipment MAC Address
0138 04 31 00 01 1 all: IP Access
0139 04 31 00 01 0 all: Connect Server Mode
013A 35 21 00 01 0 all: Domain Name
0141 04 31 00 01 1 all: Report Type
0170 04 12 00 01 4 01 02 11: VoLTE
0308 04 31 00 00 3 01 02 03 04 05 06 07 08 09 0B 0E 0F 11: Booster Connection Status
0309 04 31 00 01 4 11 12: Sim Card
030E 04 03 00 00 3 P: Device Status
0314 04 03 00 00 3 0A 0C 0D: Indoor Antenna
0317 04 03 00 00 3 0A 0C 0D 10 13 14: Outdoor Antenna
0318 04 01 00 01 4 10 13 14: Power Supply
031D 04 03 00 00 3 0A 0C 0D 10 13 14: In1 Alarm
031E 04 03 00 00 3 0A 0C 0D 10 13 14: In2 Alarm
0340 04 03 00 00 3 11: 5G Downlink Over Power
0344 04 03 00 00 3 11: 5G Uplink Over Power
0348 04 03 00 00 3 11: 5G Uplink Oscillation
034A 04 03 00 00 3 11: 5G Downlink Oscillation
034C 04 03 00 00 3 11: 5G Uplink Manual Shut Off
034D 04 03 00 00 3 11: 5G Downlink Manual Shut Off
0350 04 03 00 00 3 A: LTE_A Downlink Over Power; P: PS700 Downlink Over Power; 12: 28G Downlink Over Power
0354 04 03 00 00 3 A: LTE_A Uplink Over Power; P: PS700 Uplink Over Power; 12: 28G Uplink Over Power
0358 04 03 00 00 3 A: LTE_A Uplink Oscillation; P: PS700 Uplink Oscillation; 12: 28G Uplink Oscillation
035A 04 03 00 00 3 A: LTE_A Downlink Oscillation; P: PS700 Downlink Oscillation; 12: 28G Downlink Oscillation
035C 04 03 00 00 3 A: LTE_A Uplink Manual Shut Off; P: PS700 Uplink Manual Shut Off
035D 04 03 00 00 3 A: LTE_A Downlink Manual Shut Off; P: PS700 Downlink Manual Shut Off
035E 04 03 00 00 3 08 0A 0C 0D 10 13: PS700 Uplink Currrent Status
035F 04 03 00 00 3 08 0A 0C 0D 10 13: PS700 Downlink Currrent Status
0360 04 03 00 00 3 V: LTE_V Downlink Over Power; Q: PS800 Downlink Over Power
0364 04 03 00 00 3 V: LTE_V Uplink Over Power; Q: PS800 Uplink Over Power
0368 04 03 00 00 3 V: LTE_V Uplink Oscillation; Q: PS800 Uplink Oscillation
036A 04 03 00 00 3 V: LTE_V Downlink Oscillation; Q: PS800 Downlink Oscillation
036C 04 03 00 00 3 V: LTE_V Uplink Manual Shut Off; Q: PS800 Uplink Manual Shut Off
036D 04 03 00 00 3 V: LTE_V Downlink Manual Shut Off; Q: PS800 Downlink Manual Shut Off
036E 04 03 00 00 3 08 0A 0D 10 13: PS800 Uplink Currrent Status
036F 04 03 00 00 3 08 0A 0D 10 13: PS800 Downlink Currrent Status
0370 04 03 00 00 3 C: Cellular Downlink Over Power; R: SMR900 Downlink Over Power
0374 04 03 00 00 3 C: Cellular Uplink Over Power; R: SMR900 Uplink Over Power
0378 04 03 00 00 3 C: Cellular Uplink Oscillation; R: SMR900 Uplink Oscillation
037A 04 03 00 00 3 C: Cellular Downlink Oscillation; R: SMR900 Downlink Oscillation
037C 04 03 00 00 3 C: Cellular Uplink Manual Shut Off; R: SMR900 Uplink Manual Shut Off
037D 04 03 00 00 3 C: Cellular Downlink Manual Shut Off; R: SMR900 Downlink Manual Shut Off
037E 04 03 00 00 3 R: SMR900 Uplink Currrent Status
037F 04 03 00 00 3 R: SMR900 Downlink Currrent Status
0380 04 03 00 00 3 S: PCS Downlink Over Power
0384 04 03 00 00 3 S: PCS Uplink Over Power
0388 04 03 00 00 3 S: PCS Uplink Oscillation
038A 04 03 00 00 3 S: PCS Downlink Oscillation
038C 04 03 00 00 3 S: PCS Uplink Manual Shut Off
038D 04 03 00 00 3 S: PCS Downlink Manual Shut Off
0390 04 03 00 00 3 W: AWS Downlink Over Power; 0E: LTE2600 Downlink Over Power
0394 04 03 00 00 3 W: AWS Uplink Over Power; 0E: LTE2600 Uplink Over Power
0398 04 03 00 00 3 W: AWS Uplink Oscillation; 0E: LTE2600 Uplink Oscillation; 11: WCS Uplink Oscillation
039A 04 03 00 00 3 W: AWS Downlink Oscillation; 0E: LTE2600 Downlink Oscillation
039C 04 03 00 00 3 W: AWS Uplink Manual Shut Off; 0E: LTE2600 Uplink Manual Shut Off
039D 04 03 00 00 3 W: AWS Downlink Manual Shut Off; 0E: LTE2600 Downlink Manual Shut Off
03A0 04 03 00 00 3 11: WCS Downlink Over Power
03A4 04 03 00 00 3 11: WCS Uplink Over Power
03A8 04 03 00 00 3 11: WCS Uplink Oscillation
03AA 04 03 00 00 3 11: WCS Downlink Oscillation
03AC 04 03 00 00 3 11: WCS Uplink Manual Shut Off
03AD 04 03 00 00 3 11: WCS Downlink Manual Shut Off
03B0 04 03 00 00 3 09 0B: HDTV Downlink Over Power
03BA 04 03 00 00 3 09 0B: HDTV Downlink Oscillation
03BD 04 03 00 00 3 09 0B: HDTV Downlink Manual Shut Off
0404 04 31 00 01 3 12: 28G Uplink Band On/Off
040F 04 01 00 01 4 11: 5G Uplink Band On/Off
0410 04 01 00 01 4 A: LTE_A Uplink Band On/Off; P: PS700 Uplink Band On/Off
0411 04 01 00 01 4 V: LTE_V Uplink Band On/Off; Q: PS800 Uplink Band On/Off
0412 04 01 00 01 4 C: Cellular Uplink Band On/Off; R: SMR900 Uplink Band On/Off
0413 04 01 00 01 4 S: PCS Uplink Band On/Off
0414 04 01 00 01 4 W: AWS Uplink Band On/Off; 0E: LTE2600 Uplink Band On/Off
0415 04 01 00 01 4 11: WCS Uplink Band On/Off
0417 04 01 00 01 4 11: 5G Downlink Band On/Off
0418 04 01 00 01 4 A: LTE_A Downlink Band On/Off; P: PS700 Downlink Band On/Off
0419 04 01 00 01 4 V: LTE_V Downlink Band On/Off; Q: PS800 Downlink Band On/Off
041A 04 01 00 01 4 C: Cellular Downlink Band On/Off; R: SMR900 Downlink Band On/Off
041B 04 01 00 01 4 S: PCS Downlink Band On/Off
041C 04 01 00 01 4 W: AWS Downlink Band On/Off; 0E: LTE2600 Downlink Band On/Off
041D 04 01 00 01 4 09 0B: WIFI Downlink Band On/Off; 11: WCS Downlink Band On/Off
041E 04 01 00 01 4 09 0B: HDTV Downlink Band On/Off
044E 05 18 00 01 4 11: 5G Uplink Power Offset
044F 05 18 00 01 4 11: 5G Downlink Power Offset
0450 04 11 02 01 4 A: LTE_A Uplink Power Offset; P: PS700 Uplink Power Offset; 12: 28G Uplink Gain Bais
0451 04 11 02 01 4 A: LTE_A Downlink Power Offset; P: PS700 Downlink Power Offset; 12: 28G Downlink Gain Bais
0452 04 11 02 01 4 V: LTE_V Uplink Power Offset; Q: PS800 Uplink Power Offset
0453 04 11 02 01 4 V: LTE_V Downlink Power Offset; Q: PS800 Downlink Power Offset
0454 04 11 02 01 4 C: Cellular Uplink Power Offset; R: SMR900 Uplink Power Offset
0455 04 11 02 01 4 C: Cellular Downlink Power Offset; R: SMR900 Downlink Power Offset
0456 04 11 02 01 4 S: PCS Uplink Power Offset
0457 04 11 02 01 4 S: PCS Downlink Power Offset
0458 04 11 02 01 4 W: AWS Uplink Power Offset; 0E: LTE2600 Uplink Power Offset
0459 04 11 02 01 4 W: AWS Downlink Power Offset; 0E: LTE2600 Downlink Power Offset
045A 04 11 02 01 4 11: WCS Uplink Power Offset
045B 04 11 02 01 4 07: WIFI Downlink Power Offset; 11: WCS Downlink Power Offset
045D 04 11 02 01 4 09 0B: HDTV Downlink Power Offset
0460 04 12 02 01 4 P: PS700 Uplink ATT Offset
0461 04 12 02 01 4 P: PS700 Downlink ATT Offset
0462 04 12 02 01 4 P: PS800 Uplink ATT Offset
0463 04 12 02 01 4 P: PS800 Downlink ATT Offset
0464 04 12 02 01 4 08 0A 0C 0D 10 13: SMR900 Uplink ATT Offset
0465 04 12 02 01 4 08 0A 0C 0D 10 13: SMR900 Downlink ATT Offset
046E 04 12 01 01 4 11: 5G Uplink Attenuation
046F 04 12 01 01 4 11: 5G Downlink Attenuation
0470 04 12 01 01 4 A: LTE_A Uplink Attenuation; P: PS700 Uplink Attenuation; 12: 28G Uplink Attenuation
0471 04 12 01 01 4 A: LTE_A Downlink Attenuation; P: PS700 Downlink Attenuation; 12: 28G Downlink Attenuation
0472 04 12 01 01 4 V: LTE_V Uplink Attenuation; Q: PS800 Uplink Attenuation
0473 04 12 01 01 4 V: LTE_V Downlink Attenuation; Q: PS800 Downlink Attenuation
0474 04 12 01 01 4 C: Cellular Uplink Attenuation; R: SMR900 Uplink Attenuation
0475 04 12 01 01 4 C: Cellular Downlink Attenuation; R: SMR900 Downlink Attenuation
0476 04 12 01 01 4 S: PCS Uplink Attenuation
0477 04 12 01 01 4 S: PCS Downlink Attenuation
0478 04 12 01 01 4 W: AWS Uplink Attenuation; 0E: LTE2600 Uplink Attenuation
0479 04 12 01 01 4 W: AWS Downlink Attenuation; 0E: LTE2600 Downlink Attenuation
047A 04 12 01 01 4 11: WCS Uplink Attenuation
047B 04 12 01 01 4 07: WIFI Downlink Attenuation; 11: WCS Downlink Attenuation
047D 04 12 01 01 4 07 09 0B: HDTV Downlink Attenuation
0510 05 16 A4 00 5 R: Sum Power
0531 04 11 02 00 5 11: 5G Uplink Output Power
0532 04 11 02 00 5 11: 5G Downlink Outside Signal Strength
0534 04 11 01 00 5 11: 5G Uplink Gain
0535 04 11 01 00 5 11: 5G Downlink Gain
0539 04 01 00 00 5 11: 5G Downlink Uplink/Downlink Status
053A 04 09 00 00 5 11: 5G Uplink Uplink/Downlink Status
053B 04 12 01 00 5 11: 5G Uplink Manual Attenuation
053C 04 12 01 00 5 11: 5G Downlink Manual Attenuation
053D 04 12 01 00 5 11: 5G Uplink Automatic Gain Control Attenuation
053E 04 12 01 00 5 11: 5G Downlink Automatic Gain Control Attenuation
0541 04 11 02 00 5 A: LTE_A Uplink Output Power; 08 0A 0C 0D 10 13: PS700 Uplink Output Power; 12: 28G Uplink Output Power
0542 04 11 02 00 5 A: LTE_A Downlink Outside Signal Strength; 08 0A 0C 0D 10 13: PS700 Downlink Outside Signal Strength; 12: 28G Downlink Outside Signal Strength
0544 04 11 01 00 5 A: LTE_A Uplink Gain; 08 0A 0C 0D 10 13: PS700 Uplink Gain; 12: 28G Uplink Gain
0545 04 11 01 00 5 A: LTE_A Downlink Gain; 08 0A 0C 0D 10 13: PS700 Downlink Gain; 12: 28G Downlink Gain
0549 04 01 00 00 5 A: LTE_A Downlink Uplink/Downlink Status; P: PS700 Downlink Uplink/Downlink Status; 12: 28G Downlink Uplink/Downlink Status
054A 04 09 00 00 5 A: LTE_A Uplink Uplink/Downlink Status; P: PS700 Uplink Uplink/Downlink Status; 12: 28G Uplink Uplink/Downlink Status
054B 04 12 01 00 5 01 02 05 07 09 0B 11: LTE_A Uplink Manual Attenuation; P: PS700 Uplink Manual Attenuation; 0F: LTE_A Uplink Oscillation AGC; 12: 28G Uplink Power Bais
054C 04 12 01 00 5 01 02 05 07 09 0B 11: LTE_A Downlink Manual Attenuation; P: PS700 Downlink Manual Attenuation; 0F: LTE_A Downlink Oscillation AGC; 12: 28G Downlink Power Bais
054D 04 12 01 00 5 A: LTE_A Uplink Automatic Gain Control Attenuation; P: PS700 Uplink Automatic Gain Control Attenuation; 12: 28G Uplink Automatic Gain Control Attenuation
054E 04 12 01 00 5 A: LTE_A Downlink Automatic Gain Control Attenuation; P: PS700 Downlink Automatic Gain Control Attenuation; 12: 28G Downlink Automatic Gain Control Attenuation
0551 04 11 02 00 5 V: LTE_V Uplink Output Power; 08 0A 0D 10 13: PS800 Uplink Output Power
0552 04 11 02 00 5 V: LTE_V Downlink Outside Signal Strength; 08 0A 0D 10 13: PS800 Downlink Outside Signal Strength
0554 04 11 01 00 5 V: LTE_V Uplink Gain; 08 0A 0D 10 13: PS800 Uplink Gain
0555 04 11 01 00 5 V: LTE_V Downlink Gain; 08 0A 0D 10 13: PS800 Downlink Gain
0559 04 01 00 00 5 V: LTE_V Downlink Uplink/Downlink Status; Q: PS800 Downlink Uplink/Downlink Status
055A 04 09 00 00 5 V: LTE_V Uplink Uplink/Downlink Status; Q: PS800 Uplink Uplink/Downlink Status
055B 04 12 01 00 5 01 02 06 07 09 0B 11: LTE_V Uplink Manual Attenuation; 08 0A 0D 10 13: PS800 Uplink Manual Attenuation; 0F: LTE_V Uplink Oscillation AGC
055C 04 12 01 00 5 01 02 06 07 09 0B 11: LTE_V Downlink Manual Attenuation; Q: PS800 Downlink Manual Attenuation; 0F: LTE_V Downlink Oscillation AGC
055D 04 12 01 00 5 V: LTE_V Uplink Automatic Gain Control Attenuation; Q: PS800 Uplink Automatic Gain Control Attenuation
055E 04 12 01 00 5 V: LTE_V Downlink Automatic Gain Control Attenuation; Q: PS800 Downlink Automatic Gain Control Attenuation
0561 04 11 02 00 5 C: Cellular Uplink Output Power; R: SMR900 Uplink Output Power
0562 04 11 02 00 5 C: Cellular Downlink Outside Signal Strength; R: SMR900 Downlink Outside Signal Strength
0564 04 11 01 00 5 C: Cellular Uplink Gain; R: SMR900 Uplink Gain
0565 04 11 01 00 5 C: Cellular Downlink Gain; R: SMR900 Downlink Gain
0569 04 01 00 00 5 C: Cellular Downlink Uplink/Downlink Status; R: SMR900 Downlink Uplink/Downlink Status
056A 04 09 00 00 5 C: Cellular Uplink Uplink/Downlink Status; R: SMR900 Uplink Uplink/Downlink Status
056B 04 12 01 00 5 01 02 03 04 05 06 07 09 0B 11: Cellular Uplink Manual Attenuation; R: SMR900 Uplink Manual Attenuation; 0F: Cellular Uplink Oscillation AGC
056C 04 12 01 00 5 01 02 03 04 05 06 07 09 0B 11: Cellular Downlink Manual Attenuation; R: SMR900 Downlink Manual Attenuation; 0F: Cellular Downlink Oscillation AGC
056D 04 12 01 00 5 C: Cellular Uplink Automatic Gain Control Attenuation; R: SMR900 Uplink Automatic Gain Control Attenuation
056E 04 12 01 00 5 C: Cellular Downlink Automatic Gain Control Attenuation; R: SMR900 Downlink Automatic Gain Control Attenuation
0571 04 11 02 00 5 S: PCS Uplink Output Power
0572 04 11 02 00 5 S: PCS Downlink Outside Signal Strength
0574 04 11 01 00 5 S: PCS Uplink Gain
0575 04 11 01 00 5 S: PCS Downlink Gain
0579 04 01 00 00 5 S: PCS Downlink Uplink/Downlink Status
057A 04 09 00 00 5 S: PCS Uplink Uplink/Downlink Status
057B 04 12 01 00 5 01 02 03 04 05 06 07 09 0B 0E 11: PCS Uplink Manual Attenuation; 0F: PCS Uplink Oscillation AGC
057C 04 12 01 00 5 01 02 03 04 05 06 07 09 0B 0E 11: PCS Downlink Manual Attenuation; 0F: PCS Downlink Oscillation AGC
057D 04 12 01 00 5 S: PCS Uplink Automatic Gain Control Attenuation
057E 04 12 01 00 5 S: PCS Downlink Automatic Gain Control Attenuation
0581 04 11 02 00 5 W: AWS Uplink Output Power; 0E: LTE2600 Uplink Output Power
0582 04 11 02 00 5 W: AWS Downlink Outside Signal Strength; 0E: LTE2600 Downlink Outside Signal Strength
0584 04 11 01 00 5 W: AWS Uplink Gain; 0E: LTE2600 Uplink Gain
0585 04 11 01 00 5 W: AWS Downlink Gain; 0E: LTE2600 Downlink Gain
0589 04 01 00 00 5 W: AWS Downlink Uplink/Downlink Status; 0E: LTE2600 Downlink Uplink/Downlink Status
058A 04 09 00 00 5 W: AWS Uplink Uplink/Downlink Status; 0E: LTE2600 Uplink Uplink/Downlink Status
058B 04 12 01 00 5 01 02 04 07 09 0B 11: AWS Uplink Manual Attenuation; 0E: LTE2600 Uplink Manual Attenuation; 0F: AWS Uplink Oscillation AGC
058C 04 12 01 00 5 01 02 04 07 09 0B 11: AWS Downlink Manual Attenuation; 0E: LTE2600 Downlink Manual Attenuation; 0F: AWS Downlink Oscillation AGC
058D 04 12 01 00 5 W: AWS Uplink Automatic Gain Control Attenuation; 0E: LTE2600 Uplink Automatic Gain Control Attenuation
058E 04 12 01 00 5 W: AWS Downlink Automatic Gain Control Attenuation; 0E: LTE2600 Downlink Automatic Gain Control Attenuation
0591 04 11 02 00 5 11: WCS Uplink Output Power
0592 04 11 02 00 5 07: WIFI Downlink Outside Signal Strength; 11: WCS Downlink Outside Signal Strength
0594 04 11 01 00 5 11: WCS Uplink Gain
0595 04 11 01 00 5 07: WIFI Downlink Gain; 11: WCS Downlink Gain
0599 04 01 00 00 5 09 0B: WIFI Downlink Uplink/Downlink Status; 11: WCS Downlink Uplink/Downlink Status
059A 04 09 00 00 5 11: WCS Uplink Uplink/Downlink Status
059B 04 12 01 00 5 11: WCS Uplink Manual Attenuation
059C 04 12 01 00 5 07: WIFI Downlink Manual Attenuation; 11: WCS Downlink Manual Attenuation
059D 04 12 01 00 5 11: WCS Uplink Automatic Gain Control Attenuation
059E 04 12 01 00 5 07: WIFI Downlink Automatic Gain Control Attenuation; 11: WCS Downlink Automatic Gain Control Attenuation
05A2 04 11 02 00 5 09 0B: HDTV Downlink Outside Signal Strength
05A3 04 11 02 00 5 12: 28G Uplink Power AGC
05A4 04 11 01 00 5 12: 28G Downlink Power AGC
05A5 04 11 01 00 5 09 0B: HDTV Downlink Gain
05A6 05 16 A5 00 5 12: 28G Uplink Vol Bais
05A7 05 16 A5 00 5 12: 28G Downlink Vol Bais
05A9 04 01 00 00 5 09 0B: HDTV Downlink Uplink/Downlink Status
05AC 04 12 01 00 5 07 09 0B: HDTV Downlink Manual Attenuation
05AE 04 12 01 00 5 09 0B: HDTV Downlink Automatic Gain Control Attenuation
05C0 05 16 A4 00 5 08 0A 0C 0D 10 13: PS700 Uplink Operation Power
05C1 05 16 A4 00 5 08 0A 0C 0D 10 13: PS700 Downlink Operation Power
05C2 05 16 A4 00 5 08 0A 0D 10 13: PS800 Uplink Operation Power
05C3 05 16 A4 00 5 08 0A 0D 10 13: PS800 Downlink Operation Power
05C4 05 16 A4 00 5 R: SMR900 Uplink Operation Power
05C5 05 16 A4 00 5 R: SMR900 Downlink Operation Power
031F 04 31 00 01 5 14: RF Type
0320 05 16 0D 01 1 0A 0C 0D 13 14: PS700 Uplink Power Bais
0321 05 16 0D 01 1 0A 0C 0D 13 14: PS700 Downlink Power Bais
0322 05 16 0D 01 1 0A 0D 13 14: PS800 Uplink Power Bais
0323 05 16 0D 01 1 0A 0D 13 14: PS800 Downlink Power Bais
0324 05 16 0D 01 1 0A: SMR900 Uplink Power Bais
0325 05 16 0D 01 1 0A: SMR900 Downlink Power Bais
"""

# (name after the band prefix, offset, Len, Type, Unit, Set); "{n}" marks a per-channel row.
FREQUENCY_ROWS = [
    ("Center Frequency {n}", 0x00, "07", "19", "67", "01"),
    ("Switch {n}", 0x20, "04", "01", "00", "01"),
    ("Uplink ATT {n}", 0x40, "04", "11", "01", "01"),
    ("Downlink ATT {n}", 0x60, "04", "11", "01", "01"),
    ("Uplink Pin {n}", 0x80, "04", "11", "02", "01"),
    ("Downlink Pin {n}", 0xA0, "04", "11", "02", "01"),
    ("Bandwidth {n}", 0xC0, "04", "31", "00", "01"),
    ("Uplink Input Attenuation", 0xE0, "04", "12", "01", "01"),
    ("Downlink Input Attenuation", 0xE1, "04", "12", "01", "01"),
    ("Uplink Output Attenuation", 0xE2, "04", "12", "01", "01"),
    ("Downlink Output Attenuation", 0xE3, "04", "12", "01", "01"),
    ("Uplink Sleep Threshold", 0xE4, "04", "11", "01", "01"),
    ("Downlink Sleep Threshold", 0xE5, "04", "11", "01", "01"),
    ("DIF Alert", 0xE6, "04", "03", "00", "00"),
    ("Bandwidth Select", 0xF0, "04", "31", "00", "01"),
]
FREQUENCY_TYPES = ["13", "14"]
FREQUENCY_FLAG = 5
CHANNELS = 32
# Only the 700 MHz band has channel 33, at 02F1-02F7 in the order of the per-channel rows.
CHANNEL33_BASE = 0x02F1

MAP_COMM_FLAG = [
    ("01", "Alarm confirm"), ("02", "Query"), ("03", "Set"), ("11", "Initiative alarm"),
    ("12", "Create site report"), ("13", "Polling report"), ("14", "Fault recovery"),
    ("15", "Config change"), ("EE", "Get site number"), ("80", "Create site report"),
    ("81", "Polling report"), ("82", "Config change"), ("83", "Fault recovery"),
    ("B0", "Initialized extension number"), ("05", "Query Parameter List"),
]

RESPONSE_FLAG = [
    ("00", "Success"), ("01", "Executive Command was conditional"), ("02", "Command No. wrong"),
    ("03", "Length wrong"), ("04", "CRC checksum wrong"), ("FF", "Command"),
]

UNIT_NAME = [
    ("01", "dB"), ("02", "dBm"), ("03", "\u2103"), ("04", "millisecond"), ("05", "second"),
    ("06", "minute"), ("07", "16.28ns"), ("08", "8.14ns"), ("09", "0.5dB"), ("0A", "520.8ns"),
    ("0C", "1.92MHZ"), ("65", "dBm"), ("66", "dB"), ("67", "MHz"), ("A1", "V"), ("A2", "A"),
    ("A3", "V"), ("A4", "W"), ("0D", "mV"),
]

PROPORTIONAL_NAME = [
    ("61", "10"), ("62", "100"), ("63", "0.01"), ("64", "255"), ("65", "10"), ("66", "10"),
    ("67", "1000000"), ("A1", "100"), ("A2", "10"), ("A3", "10"), ("A4", "10"),
]

COMM_ERROR = [
    ("1", "Monitoring object labeling does not recognize"),
    ("2", "Monitoring targets beyond the scope of content"),
    ("3", "Monitoring object labeling and monitoring the content is not targeted to meet the requirements"),
    ("4", "Monitoring object labeling and monitoring the length of objects do not match"),
    ("5", "Monitoring the content lower than the target scope of work"),
    ("6", "Monitoring content higher than the target scope of work"),
    ("9", "The other error is not list"),
]

# Enumeration values per code: "KeyNum Name" items separated by "; ".
CODE_NAME = [
    ("0138", "0 Auto Access; 1 Static IP"),
    ("0139", "0 Ip Mode; 1 Domain Name Mode"),
    ("0180", "0 Normal; 1 Reboot"),
    ("0181", "1 Restore"),
    ("02F0", "0 12.5K; 1 25K; 2 75K"),
    ("0308", "0 Normal; 1 Disconnected"),
    ("0309", "0 SW default; 1 SIM ICCID; 2 ATT; 3 Solvan; 4 Telstra; 5 TMO; 6 CT"),
    ("0319", "0 Normal; 1 Low"),
    ("031A", "0 Normal; 1 OFF"),
    ("031B", "0 Normal; 1 Charger"),
    ("031C", "0 Normal; 1 Not Supplied"),
    ("0404", "0 Uplink On; 1 Downlink On; 2 Off; 3 Auto"),
    ("06F0", "0 12.5K; 1 25K; 2 75K"),
    ("031F", "0 ClassA; 1 ClassB"),
]

EQUIPMENT_TYPE_NAMES = {
    1: "Stratt5", 2: "Corva5", 3: "DualStratt", 4: "Tertra-T", 5: "Tertra-A", 6: "Tertra-V",
    7: "Corva7", 8: "Public", 9: "Stratt7", 10: "Bastor 3QR", 11: "Corva7", 12: "BastorCA",
    13: "Bastor4", 14: "EUCorva2", 15: "Corva5X", 16: "BastorB ClassB", 17: "Stratt8",
    18: "Solvan 28G", 19: "BastorA ClassA", 20: "BastorAB",
}
# Stored order of the type numbers (n and n + 128 share a name).
EQUIPMENT_TYPE_ORDER = [
    1, 10, 11, 12, 129, 13, 130, 131, 132, 133, 134, 135, 136, 137, 138, 139, 14, 140, 141, 142,
    143, 144, 145, 146, 147, 15, 16, 17, 18, 19, 2, 3, 4, 5, 6, 7, 8, 9, 20, 148,
]

# Status and alarm codes tracked per equipment type, in stored order.
TYPE_PARAMETER_STRING = [
    ("01", "054A 0354 0358 035C 0549 0350 035A 035D 055A 0364 0368 036C 056A 0374 0378 037C 0569 0370 037A 037D 057A 0384 0388 038C 0579 0380 038A 038D 058A 0394 0398 039C 0589 0390 039A 039D 0308"),
    ("02", "054A 0354 0358 035C 0549 0350 035A 035D 055A 0364 0368 036C 056A 0374 0378 037C 0569 0370 037A 037D 057A 0384 0388 038C 0579 0380 038A 038D 058A 0394 0398 039C 0589 0390 039A 039D 0308"),
    ("03", "056A 0374 0378 037C 0569 0370 037A 037D 057A 0384 0388 038C 0579 0380 038A 038D 0308"),
    ("04", "056A 0374 0378 037C 0569 0370 037A 037D 057A 0384 0388 038C 0579 0380 038A 038D 058A 0394 0398 039C 0589 0390 039A 039D 0308"),
    ("05", "054A 0354 0358 035C 0549 0350 035A 035D 056A 0374 0378 037C 0569 0370 037A 037D 057A 0384 0388 038C 0579 0380 038A 038D 0308"),
    ("06", "055A 0364 0368 036C 0559 0360 036A 036D 056A 0374 0378 037C 0569 0370 037A 037D 057A 0384 0388 038C 0579 0380 038A 038D 0308"),
    ("07", "054A 0354 0358 035C 0549 0350 035A 035D 055A 0364 0368 036C 056A 0374 0378 037C 0569 0370 037A 037D 057A 0384 0388 038C 0579 0380 038A 038D 058A 0394 0398 039C 0589 0390 039A 039D 0308"),
    ("08", "054A 0354 0358 035C 035E 0549 0350 035A 035D 035F 0559 0360 036A 036D 036F 056A 0374 0378 037C 037E 0569 0370 037A 037D 037F 030E 0308"),
    ("09", "054A 0354 0358 035C 0549 0350 035A 035D 055A 0364 0368 036C 056A 0374 0378 037C 0569 0370 037A 037D 057A 0384 0388 038C 0579 0380 038A 038D 058A 0394 0398 039C 0589 0390 039A 039D 0599 05A9 03B0 03BA 03BD 0308"),
    ("0A", "054A 0354 0358 035C 035E 0549 0350 035A 035D 035F 0559 0360 036A 036D 036F 056A 0374 0378 037C 037E 0569 0370 037A 037D 037F 030E 0317 0314 031D 031E"),
    ("0B", "054A 0354 0358 035C 0549 0350 035A 035D 055A 0364 0368 036C 056A 0374 0378 037C 0569 0370 037A 037D 057A 0384 0388 038C 0579 0380 038A 038D 058A 0394 0398 039C 0589 0390 039A 039D 0599 05A9 03B0 03BA 03BD 0308"),
    ("0C", "054A 0354 0358 035C 035E 0549 0350 035A 035D 035F 030E 0317 0314 031D 031E"),
    ("0D", "054A 0354 0358 035C 035E 0549 0350 035A 035D 035F 0559 0360 036A 036D 036F 030E 0317 0314 031D 031E"),
    ("0E", "057A 0384 0388 038C 0579 0380 038A 038D 058A 0394 0398 039C 0589 0390 039A 039D 0308"),
    ("0F", "054A 0354 0358 035C 0549 0350 035A 035D 055A 0364 0368 036C 056A 0374 0378 037C 0569 0370 037A 037D 057A 0384 0388 038C 0579 0380 038A 038D 058A 0394 0398 039C 0589 0390 039A 039D 0308"),
    ("10", "054A 0354 0358 035C 035E 0549 0350 035A 035D 035F 0559 0360 036A 036D 036F 030E 0317 031D 031E"),
    ("11", "054A 0354 0358 035C 0549 0350 035A 035D 055A 0364 0368 036C 056A 0374 0378 037C 0569 0370 037A 037D 057A 0384 0388 038C 0579 0380 038A 038D 058A 0394 0398 039C 0589 0390 039A 039D 0599 053A 0344 0348 034C 0539 0340 034A 034D 059A 03A4 03A8 03AC 03A0 03AA 03AD 0308"),
    ("12", "054A 0354 0358 0549 0350 035A"),
    ("13", "054A 0354 0358 035C 035E 0549 0350 035A 035D 035F 0559 0360 036A 036D 036F 030E 0317 031D 031E"),
    ("14", "054A 0354 0358 035C 035E 0549 0350 035A 035D 035F 0559 0360 036A 036D 036F 030E 0317 031D 031E"),
]

PARAMETER_HINT = [
    (1, "0200-021F;", "19", ">=<=:769 775;", "Out of range, range:769 to 775"),
    (1, "0600-061F;", "19", ">=<=:851 861;", "Out of range, range:851 to 861"),
    (1, "0200-021F;", "20", ">=<=:769 775;", "Out of range, range:769 to 775"),
    (1, "0600-061F;", "20", ">=<=:851 861;", "Out of range, range:851 to 861"),
]

NORMAL_PARAM = [
    ("CanvasSelect", "2"),
    ("LogoPosition", "192 52 25 45"),
    ("ReplaceNewSoftware", "2"),
    ("ServerPortStr", "5210"),
    ("SoftWareVerNumber", "V2.83"),
    ("DefaultDomainName", "localhost"),
]

# Table definitions in the order the client reads them; columns in stored order.
TABLES = [
    ("NormalParam", "SetItem VARCHAR(30), SetValue VARCHAR(250)"),
    ("ParamProperty", "ParamCode VARCHAR(4), Name VARCHAR(250), Len VARCHAR(2), ParamType VARCHAR(2), "
                      "ParamUnit VARCHAR(2), CanSet VARCHAR(2), Flag TINYINT"),
    ("MapCommFlag", "KeyNum VARCHAR(5), Name VARCHAR(200)"),
    ("ResponseFlag", "KeyNum VARCHAR(5), Name VARCHAR(200)"),
    ("UnitName", "Code VARCHAR(2), Name VARCHAR(20)"),
    ("ProportionalName", "Code VARCHAR(2), Name VARCHAR(20)"),
    ("CommError", "KeyNum VARCHAR(5), Name VARCHAR(200)"),
    ("CodeName", "Code VARCHAR(10), KeyNum VARCHAR(5), Name VARCHAR(80)"),
    ("EquipmentType", "KeyNum VARCHAR(5), Name VARCHAR(200)"),
    ("TypeParameterString", "EquipmentType VARCHAR(50), ListStr TEXT"),
    ("ParameterHint", "KeyNum TINYINT, ParameterCode VARCHAR(55), EquipmentType VARCHAR(5), "
                      "ValueRange VARCHAR(55), HintContent VARCHAR(255)"),
]


def name_groups(text):
    """'A: Name1; 12: Name2' -> '01*02*...*:Name1;&12*:Name2;&'."""
    out = []
    for group in text.split("; "):
        types, name = group.split(": ", 1)
        codes = TYPE_SETS[types] if types in TYPE_SETS else types.split()
        for c in codes:
            assert len(c) == 2 and int(c, 16) in range(0x01, 0x15), (text, c)
        out.append("".join(c + "*" for c in codes) + ":" + name + ";&")
    return "".join(out)


def other_params():
    rows = []
    for line in OTHER_PARAMS.splitlines():
        code, length, ptype, unit, canset, flag, names = line.split(" ", 6)
        rows.append((code, name_groups(names), length, ptype, unit, canset, int(flag)))
    return rows


def frequency_plan():
    groups = "".join(t + "*" for t in FREQUENCY_TYPES) + ":"
    rows = []
    for base, prefix in ((0x0200, "700MHz "), (0x0600, "800MHz ")):
        for name, offset, length, ptype, unit, canset in FREQUENCY_ROWS:
            channels = range(1, CHANNELS + 1) if "{n}" in name else [None]
            for n in channels:
                code = base + offset + (n - 1 if n else 0)
                text = name.format(n=n) if n else name
                rows.append(("%04X" % code, groups + prefix + text + ";&", length, ptype, unit, canset,
                             FREQUENCY_FLAG))
    per_channel = [r for r in FREQUENCY_ROWS if "{n}" in r[0]]
    for i, (name, _offset, length, ptype, unit, canset) in enumerate(per_channel):
        rows.append(("%04X" % (CHANNEL33_BASE + i), groups + "700MHz " + name.format(n=33) + ";&", length,
                     ptype, unit, canset, FREQUENCY_FLAG))
    return rows


def param_property():
    others = other_params()
    # The last seven rows were added after the catalog was first laid out and follow 06F0.
    head, tail = others[:-7], others[-7:]
    assert [r[0] for r in head] == sorted(r[0] for r in head)
    rows = sorted(head + frequency_plan(), key=lambda r: r[0])
    rows += tail
    codes = [r[0] for r in rows]
    assert len(codes) == len(set(codes)), "duplicate parameter code"
    return rows


def table_rows():
    marked = lambda rows: [(k, "&" + n) for k, n in rows]
    code_name = []
    for code, items in CODE_NAME:
        for item in items.split("; "):
            key, name = item.split(" ", 1)
            code_name.append((code, key, "&" + name))
    equipment = [(str(n), "&" + EQUIPMENT_TYPE_NAMES[n if n <= 128 else n - 128]) for n in EQUIPMENT_TYPE_ORDER]
    type_strings = [(t, "".join(c + ":" for c in codes.split())) for t, codes in TYPE_PARAMETER_STRING]
    return {
        "NormalParam": NORMAL_PARAM,
        "ParamProperty": param_property(),
        "MapCommFlag": marked(MAP_COMM_FLAG),
        "ResponseFlag": marked(RESPONSE_FLAG),
        "UnitName": marked(UNIT_NAME),
        "ProportionalName": PROPORTIONAL_NAME,
        "CommError": marked(COMM_ERROR),
        "CodeName": code_name,
        "EquipmentType": equipment,
        "TypeParameterString": type_strings,
        "ParameterHint": PARAMETER_HINT,
    }


def sql_value(v):
    if isinstance(v, int):
        return str(v)
    return "'" + v.replace("'", "''") + "'"


def seed_sql():
    rows = table_rows()
    out = [
        "-- Shipped content of the local store LocalData.db: catalog tables and start-up settings.",
        "-- Written by tools/make_seed.py; change the generator and run it again.",
        "-- Plain tables: rows come back in insertion order (rowid), which is the order the client reads.",
        "",
    ]
    for table, columns in TABLES:
        out.append("CREATE TABLE %s (%s);" % (table, columns))
        for row in rows[table]:
            out.append("INSERT INTO %s VALUES (%s);" % (table, ", ".join(sql_value(v) for v in row)))
        out.append("")
    return "\n".join(out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="fail when the SQL file differs")
    parser.add_argument("--output", default=str(pathlib.Path(__file__).resolve().parent.parent / "LocalDataSeed.sql"))
    args = parser.parse_args()
    text = seed_sql()
    path = pathlib.Path(args.output)
    if args.check:
        if not path.exists() or path.read_text(encoding="utf-8") != text:
            print("%s is not what %s writes" % (path, pathlib.Path(__file__).name), file=sys.stderr)
            return 1
        return 0
    path.write_text(text, encoding="utf-8", newline="\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())

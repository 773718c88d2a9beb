Option Explicit
Attribute VB_Name = "AttrLast"
Attribute VB_Exposed = False

VERSION 4.00
Begin VB.Form FrmA 
   Caption         =   "A"
   Icon            =   "Main.frx":0000
   LinkTopic       =   "Form1"
End
Attribute VB_Name = "FrmA"
Private Sub Form_Load()
    Caption = "A"
End Sub
